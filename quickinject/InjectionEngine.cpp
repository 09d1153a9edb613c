#include "InjectionEngine.h"

#include "platform/DesktopTexts.h"

#include <QLoggingCategory>
#include <QPromise>
#include <QTimer>

#include <algorithm>

namespace pelto {

Q_LOGGING_CATEGORY(lcInjection, "pelto.injection")

namespace {

QFuture<InjectionResult> finished(InjectionResult result) {
    QPromise<InjectionResult> promise;
    QFuture<InjectionResult> future = promise.future();
    promise.start();
    promise.addResult(result);
    promise.finish();
    return future;
}

} // namespace

QString description(InjectionError error) {
    switch (error) {
    case InjectionError::accessibilityPermissionMissing:
        return QStringLiteral("Accessibility permission is required before Pelto can inject text.");
    case InjectionError::pasteboardWriteFailed:
        return desktopText(u"Unable to write generated text to the pasteboard.");
    case InjectionError::eventPostFailed:
        return QStringLiteral("Unable to create the paste keyboard event.");
    }
    return {};
}

struct InjectionEngine::Pending {
    PasteboardContent previous;
    std::uint64_t changeCountAfterWrite = 0;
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

InjectionEngine::~InjectionEngine() {
    finishPendingInjections();
}

QFuture<InjectionResult> InjectionEngine::inject(const QString& text) {
    if (!permissionService_.isTrusted()) {
        return finished(InjectionError::accessibilityPermissionMissing);
    }

    // Every format, not only the text: an image or a file list the user copied survives.
    PasteboardContent previous = pasteboard_.content();

    // Clipboard-history tools skip content marked as a secret, so the short-lived value does not
    // end up in the user's history.
    PasteboardContent value = PasteboardContent::fromText(text);
    value.formats.emplace_back(QString::fromLatin1(passwordManagerHintFormat),
                               QByteArray(passwordManagerHintSecret));
    pasteboard_.clear();
    if (!pasteboard_.setContent(value)) {
        restoreAfterFailure(previous);
        qCWarning(lcInjection).noquote() << description(InjectionError::pasteboardWriteFailed);
        return finished(InjectionError::pasteboardWriteFailed);
    }
    const std::uint64_t changeCountAfterWrite = pasteboard_.changeCount();

    if (const auto error = postPasteKeystroke()) {
        restoreAfterFailure(previous);
        qCWarning(lcInjection).noquote() << description(*error);
        return finished(*error);
    }

    auto pending = std::make_unique<Pending>();
    Pending* raw = pending.get();
    raw->previous = std::move(previous);
    raw->changeCountAfterWrite = changeCountAfterWrite;
    raw->promise.start();
    QFuture<InjectionResult> future = raw->promise.future();
    raw->timer.setSingleShot(true);
    // QTimer runs on the monotonic clock; a precise timer keeps the delay at what was asked for.
    raw->timer.setTimerType(Qt::PreciseTimer);
    connect(&raw->timer, &QTimer::timeout, this, [this, raw] { finish(raw); });
    raw->timer.start(restoreDelay_);
    pending_.push_back(std::move(pending));
    return future;
}

void InjectionEngine::finishPendingInjections() {
    // Oldest first, as their timers would have fired.
    while (!pending_.empty()) {
        finish(pending_.front().get());
    }
}

void InjectionEngine::finish(Pending* pending) {
    const auto found = std::find_if(pending_.begin(), pending_.end(), [pending](const auto& entry) {
        return entry.get() == pending;
    });
    if (found == pending_.end()) {
        return;
    }
    std::unique_ptr<Pending> owned = std::move(*found);
    pending_.erase(found);
    owned->timer.stop();

    // Somebody else's write (the user copying, another injection) stays.
    if (pasteboard_.changeCount() == owned->changeCountAfterWrite) {
        pasteboard_.clear();
        if (!owned->previous.isEmpty()) {
            pasteboard_.setContent(owned->previous);
        }
    }
    owned->promise.addResult(InjectionResult());
    owned->promise.finish();
}

void InjectionEngine::restoreAfterFailure(const PasteboardContent& previous) {
    pasteboard_.clear();
    if (!previous.isEmpty()) {
        pasteboard_.setContent(previous);
    }
}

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
            return (!window->instanceName.isEmpty() &&
                    window->instanceName.compare(terminal, Qt::CaseInsensitive) == 0) ||
                   (!window->className.isEmpty() &&
                    window->className.compare(terminal, Qt::CaseInsensitive) == 0);
        });
    return isTerminal ? PasteChord::controlShiftV : PasteChord::controlV;
}

std::optional<InjectionError> InjectionEngine::postPasteKeystroke() {
    const auto window = activeWindow_.activeWindow();
    const PasteChord chord = pasteChordFor(window, terminalClasses());
    if (!window) {
        // The target may have closed since the user asked; the chord then reaches nobody.
        qCInfo(lcInjection).noquote()
            << QStringLiteral("No window has the keyboard focus; posting %1 anyway")
                   .arg(displayText(chord));
    }
    if (!keystrokes_.postPasteChord(chord)) {
        return InjectionError::eventPostFailed;
    }
    return std::nullopt;
}

} // namespace pelto
