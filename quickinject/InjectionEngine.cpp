/*
 * Pastes a value by lending it the clipboard for a moment. inject() queues an entry, and the first
 * one starts an asynchronous read of what the user had there; saved() stores the answer and
 * releases the entries that waited for it. From there proceed() writes the value, the optional
 * gate decides when post() sends the chord, and restoreDue() decides when the wait is over. Each
 * of these steps can end the injection, and it does so through finish(), which removes the entry,
 * restores if asked and completes the future. The overlapping entries share saved_, which lives
 * until the last of them ends.
 */
#include "InjectionEngine.h"

#include "platform/DesktopTexts.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <algorithm>

namespace pelto {

Q_LOGGING_CATEGORY(lcInjection, "pelto.injection")

namespace {

// Gives a future that is already complete, for a refusal that never enters the queue. The result
// stays readable after the local promise is gone because the future shares its state.
QFuture<InjectionResult> finished(InjectionResult result) {
    QPromise<InjectionResult> promise;
    QFuture<InjectionResult> future = promise.future();
    promise.start();
    promise.addResult(result);
    promise.finish();
    return future;
}

} // namespace

// The two messages that send the user to the clipboard belong to the two errors that post() and
// restoreDue() finish without restoring. A change to either side has to keep them in step.
QString description(InjectionError error) {
    switch (error) {
    case InjectionError::accessibilityPermissionMissing:
        return QStringLiteral("Accessibility permission is required before Pelto can inject text.");
    case InjectionError::pasteboardWriteFailed:
        return desktopText(u"Unable to write generated text to the pasteboard.");
    case InjectionError::eventPostFailed:
        return QStringLiteral("Unable to create the paste keyboard event.");
    case InjectionError::noFocusedWindow:
        return QStringLiteral("No window has the keyboard focus, so nothing was typed. The value "
                              "is on the clipboard.");
    case InjectionError::pasteNotTaken:
        return QStringLiteral("The window did not take the paste, so nothing was typed. The value "
                              "is on the clipboard.");
    }
    return {};
}

// One injection on its way. The list owns it through a unique_ptr, so its address stays the same
// while other entries come and go, and callbacks can carry that address as the entry's identity.
struct InjectionEngine::Pending {
    QString text;
    ChordGate gate;
    // The value is on the clipboard (the chord may still be waiting for the gate).
    bool written = false;
    // Only meaningful once `written` is set. A different count later means that somebody else has
    // written the clipboard since.
    std::uint64_t changeCountAfterWrite = 0;
    // Where the clipboard tells: its fetch count when the chord went, and since when.
    std::optional<std::uint64_t> fetchesAtChord;
    // Keeps running when the timer is restarted, so the deadline counts from the chord and not
    // from the latest wait.
    QElapsedTimer sinceChord;
    QString targetClass;
    QPromise<InjectionResult> promise;
    QTimer timer;
};

QStringList InjectionEngine::defaultTerminalClasses() {
    return {
        QStringLiteral("gnome-terminal-server"),
        QStringLiteral("gnome-terminal"),
        QStringLiteral("kgx"),
        QStringLiteral("ptyxis"),
        QStringLiteral("konsole"),
        QStringLiteral("yakuake"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("mate-terminal"),
        QStringLiteral("lxterminal"),
        QStringLiteral("qterminal"),
        QStringLiteral("terminator"),
        QStringLiteral("tilix"),
        QStringLiteral("guake"),
        QStringLiteral("tilda"),
        QStringLiteral("sakura"),
        QStringLiteral("terminology"),
        QStringLiteral("alacritty"),
        QStringLiteral("kitty"),
        QStringLiteral("foot"),
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("st-256color"),
        QStringLiteral("cool-retro-term"),
        QStringLiteral("deepin-terminal"),
    };
}

InjectionEngine::InjectionEngine(AccessibilityPermissionService& permissionService,
                                 Pasteboard& pasteboard, KeystrokePoster& keystrokes,
                                 ActiveWindow& activeWindow, const SettingsStore& settings,
                                 std::chrono::milliseconds restoreDelay, QObject* parent)
    : QObject(parent)
    , permissionService_(permissionService)
    , pasteboard_(pasteboard)
    , keystrokes_(keystrokes)
    , activeWindow_(activeWindow)
    , settings_(settings)
    , restoreDelay_(restoreDelay) {}

// Completes the futures while the members are still alive. A QPromise destroyed unfinished would
// cancel its future instead of delivering a result.
InjectionEngine::~InjectionEngine() {
    finishPendingInjections();
}

QFuture<InjectionResult> InjectionEngine::inject(const QString& text, ChordGate gate) {
    if (!permissionService_.isTrusted()) {
        return finished(InjectionError::accessibilityPermissionMissing);
    }
    auto pending = std::make_unique<Pending>();
    Pending* raw = pending.get();
    raw->text = text;
    raw->gate = std::move(gate);
    raw->promise.start();
    // Taken before anything else runs: proceed() below may fail at once, and finish() then
    // destroys the entry together with its promise.
    QFuture<InjectionResult> future = raw->promise.future();
    raw->timer.setSingleShot(true);
    // QTimer runs on the monotonic clock; a precise timer keeps the delay at what was asked for.
    raw->timer.setTimerType(Qt::PreciseTimer);
    // The timer is part of the entry and dies with it, so `raw` is valid whenever this fires.
    connect(&raw->timer, &QTimer::timeout, this, [this, raw] { restoreDue(raw); });
    pending_.push_back(std::move(pending));

    // With the earlier content known, the entry goes on at once. With a read under way neither
    // branch runs: the entry just stays in the list until saved() picks it up.
    if (saved_) {
        // An injection is still waiting to restore: the user's content is the one it saved, not
        // the value it wrote.
        proceed(raw);
    } else if (!reading_) {
        // Every format, not only the text: an image or a file list the user copied survives.
        reading_ = true;
        // The answer may arrive after the engine has been destroyed; the guarded pointer is null
        // then and the answer is dropped.
        QPointer<InjectionEngine> self(this);
        pasteboard_.readContent(snapshotDeadline, [self](std::optional<PasteboardContent> content) {
            if (self) {
                self->saved(std::move(content));
            }
        });
    }
    return future;
}

void InjectionEngine::saved(std::optional<PasteboardContent> content) {
    reading_ = false;
    if (pending_.empty()) {
        return; // finished meanwhile (the app quits)
    }
    if (!content) {
        // Never the content itself: only that it could not be saved.
        qCWarning(lcInjection) << "The clipboard's owner did not hand over its content in time; "
                                  "typing without saving it, so it will not be restored";
        emit previousContentUnavailable();
    }
    // The outer optional is now set even if the content is missing. That marks the read as done,
    // so a later overlapping injection does not read again and mistake an injected value for the
    // user's content.
    saved_ = std::move(content);
    // Collected first because proceed() can erase entries from pending_, which would break a loop
    // running over it. For the same reason each pointer is looked up again before it is used.
    std::vector<Pending*> waiting;
    for (const auto& entry : pending_) {
        if (!entry->written) {
            waiting.push_back(entry.get());
        }
    }
    for (Pending* pending : waiting) {
        if (isPending(pending)) {
            proceed(pending);
        }
    }
}

// Compares addresses and never looks inside the entry, since callers ask precisely when it may
// already have been destroyed.
bool InjectionEngine::isPending(const Pending* pending) const {
    return std::any_of(pending_.begin(), pending_.end(),
                       [pending](const auto& entry) { return entry.get() == pending; });
}

void InjectionEngine::proceed(Pending* pending) {
    // Clipboard-history tools skip content marked as a secret, so the short-lived value does not
    // end up in the user's history.
    PasteboardContent value = PasteboardContent::fromText(pending->text);
    value.formats.emplace_back(QString::fromLatin1(passwordManagerHintFormat),
                               QByteArray(passwordManagerHintSecret));
    pasteboard_.clear();
    if (!pasteboard_.setContent(value)) {
        qCWarning(lcInjection).noquote() << description(InjectionError::pasteboardWriteFailed);
        // `written` is still false here, so finish() restores without comparing change counts. It
        // has to, because the clear() above may already have removed the user's content.
        finish(pending, InjectionError::pasteboardWriteFailed, true);
        return;
    }
    pending->written = true;
    // Read straight after the write, so that it identifies this injection's own value.
    pending->changeCountAfterWrite = pasteboard_.changeCount();
    if (!pending->gate) {
        post(pending);
        return;
    }
    // Moved out of the entry before it is called: a gate that runs its step at once can lead to
    // finish(), which would destroy the gate in the middle of its own call.
    ChordGate gate = std::move(pending->gate);
    QPointer<InjectionEngine> self(this);
    // The step may run much later. If the engine is gone or the injection has ended by then, no
    // chord is sent.
    gate([self, pending] {
        if (self && self->isPending(pending)) {
            self->post(pending);
        }
    });
}

void InjectionEngine::post(Pending* pending) {
    // The gate may have taken a while: the permission is checked again right before typing.
    if (!permissionService_.isTrusted()) {
        finish(pending, InjectionError::accessibilityPermissionMissing, true);
        return;
    }
    if (const auto error = postPasteKeystroke(pending)) {
        qCWarning(lcInjection).noquote() << description(*error);
        // With nobody to paste into, the value stays where the user can still paste it.
        finish(pending, *error, *error != InjectionError::noFocusedWindow);
        return;
    }
    // The baseline restoreDue() compares with. It is empty where the clipboard does not count
    // fetches, and the paste then counts as taken after a single restoreDelay_.
    pending->fetchesAtChord = pasteboard_.fetchCount();
    pending->sinceChord.start();
    pending->timer.start(restoreDelay_);
}

void InjectionEngine::restoreDue(Pending* pending) {
    const auto fetches = pasteboard_.fetchCount();
    // Untaken needs proof: both fetch counts known and equal, and the clipboard still holding this
    // value. If somebody else has written it meanwhile, the fetch count says nothing about this
    // value, so the wait ends.
    const bool untaken = pending->fetchesAtChord && fetches &&
                         *fetches == *pending->fetchesAtChord &&
                         pasteboard_.changeCount() == pending->changeCountAfterWrite;
    if (!untaken) {
        finish(pending, {}, true);
        return;
    }
    const auto waited = std::chrono::milliseconds(pending->sinceChord.elapsed());
    if (waited < pasteTakenDeadline) {
        // The last wait is cut to fit the deadline. With a delay of 120 ms and a deadline of 1000
        // ms, a check at 960 ms waits min(120, 40) = 40 ms more.
        pending->timer.start(std::min(restoreDelay_, pasteTakenDeadline - waited));
        return;
    }
    qCWarning(lcInjection).noquote()
        << QStringLiteral("The window of \"%1\" did not fetch the value within %2 ms of the "
                          "chord; nothing was typed, and the value stays on the clipboard")
               .arg(pending->targetClass)
               .arg(waited.count());
    finish(pending, InjectionError::pasteNotTaken, false);
}

// finish() removes the front entry each time, which is what ends the loop. A gate that runs its
// step afterwards finds its entry gone and posts nothing.
void InjectionEngine::finishPendingInjections() {
    // Oldest first, as their timers would have fired.
    while (!pending_.empty()) {
        finish(pending_.front().get(), {}, true);
    }
}

// Calling this for an entry that has already ended does nothing. When injections overlap, the
// change count picks the one that restores: if A wrote at count 5 and B's write moved it to 6, A
// finds 6 instead of 5 and leaves the clipboard alone, while B finds its own 6 and puts the user's
// content back.
void InjectionEngine::finish(Pending* pending, InjectionResult result, bool restore) {
    const auto found = std::find_if(pending_.begin(), pending_.end(), [pending](const auto& entry) {
        return entry.get() == pending;
    });
    if (found == pending_.end()) {
        return;
    }
    // Ownership moves here so that the entry outlives its removal from the list; its promise is
    // still needed below.
    std::unique_ptr<Pending> owned = std::move(*found);
    pending_.erase(found);
    owned->timer.stop();

    // Somebody else's write (the user copying, a later injection) stays.
    if (restore && (!owned->written || pasteboard_.changeCount() == owned->changeCountAfterWrite)) {
        restoreSaved();
    }
    // Dropped only with the last entry, since the others may still have to restore it. The next
    // injection then reads the clipboard afresh.
    if (pending_.empty()) {
        saved_.reset();
    }
    owned->promise.addResult(result);
    owned->promise.finish();
}

void InjectionEngine::restoreSaved() {
    if (!saved_ || !*saved_) {
        return; // not read yet, or its owner did not answer: the clipboard is left as it is
    }
    pasteboard_.clear();
    // Empty content means the clipboard held nothing before, so the clear() above has already
    // restored it.
    if (!(*saved_)->isEmpty()) {
        pasteboard_.setContent(**saved_);
    }
}

// A stored list replaces the defaults and is not added to them. Blank entries are dropped, so
// "kitty, ,foot" gives kitty and foot, and a stored value with no names in it gives an empty list,
// with which every window gets Ctrl+V.
QStringList InjectionEngine::terminalClasses() const {
    const auto stored = settings_.string(terminalClassesKey);
    if (!stored) {
        return defaultTerminalClasses();
    }
    QStringList classes;
    for (const QString& entry : QString::fromStdString(*stored).split(QLatin1Char(','))) {
        if (const QString trimmed = entry.trimmed(); !trimmed.isEmpty()) {
            classes.push_back(trimmed);
        }
    }
    return classes;
}

PasteChord InjectionEngine::pasteChordFor(const std::optional<WindowIdentity>& window,
                                          const QStringList& terminalClasses) {
    if (!window) {
        return PasteChord::controlV;
    }
    const bool isTerminal =
        std::any_of(terminalClasses.begin(), terminalClasses.end(), [&](const QString& terminal) {
            // Whole names are compared: "Kitty" matches "kitty", but "kitty-dev" does not. The
            // emptiness checks keep a window that reports no name from matching a blank entry in a
            // list passed by the caller.
            return (!window->instanceName.isEmpty() &&
                    window->instanceName.compare(terminal, Qt::CaseInsensitive) == 0) ||
                   (!window->className.isEmpty() &&
                    window->className.compare(terminal, Qt::CaseInsensitive) == 0);
        });
    return isTerminal ? PasteChord::controlShiftV : PasteChord::controlV;
}

std::optional<InjectionError> InjectionEngine::postPasteKeystroke(Pending* pending) {
    // Asked only now, after the gate, because the focus may have moved since inject() was called
    // and the chord depends on the window that will receive it.
    const auto window = activeWindow_.activeWindow();
    const PasteChord chord = pasteChordFor(window, terminalClasses());
    if (!window) {
        // The target closed since the user asked: a chord would reach nobody.
        return InjectionError::noFocusedWindow;
    }
    if (!keystrokes_.postPasteChord(chord)) {
        return InjectionError::eventPostFailed;
    }
    // Kept for the warning in restoreDue(), when another window may be active.
    pending->targetClass = window->className;
    qCInfo(lcInjection).noquote() << QStringLiteral("Posted %1 to the window of \"%2\"")
                                         .arg(displayText(chord), window->className);
    return std::nullopt;
}

} // namespace pelto
