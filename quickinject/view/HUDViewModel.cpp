#include "HUDViewModel.h"

#include "batch/BatchRowCount.h"
#include "engine/GenerationContext.h"
#include "platform/DesktopTexts.h"

#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QPointer>
#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace pelto {

Q_LOGGING_CATEGORY(lcPalette, "pelto.palette")

namespace {

QString fromStd(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

const QString copiedMessage = QStringLiteral("Copied.");
constexpr char16_t copiedUntrustedMessage[] = u"Copied. Enable Accessibility for direct injection.";
constexpr char16_t enableAccessibilityMessage[] =
    u"Enable Pelto in System Settings > Privacy & Security > Accessibility.";
constexpr const char* defaultLocaleRaw = "en-US";
const QString typedWithoutRestoreMessage =
    QStringLiteral("Typed. The earlier clipboard content could not be kept: the program holding "
                   "it did not answer.");
const QString copiedNoWindowMessage =
    QStringLiteral("Copied. The window you were typing in is gone; paste the value where you "
                   "need it.");
const QString copiedNotTakenMessage =
    QStringLiteral("Copied. The window did not take the paste; paste the value where you need it.");

} // namespace

HUDViewModel::HUDViewModel(RegistryManager& registryManager, InjectionEngine& injectionEngine,
                           AccessibilityPermissionService& permissionService,
                           Pasteboard& pasteboard, const SettingsStore& settings,
                           std::function<void(int)> onBatchCommand,
                           std::function<void()> onOpenQuick, FuzzySearch fuzzySearch,
                           QObject* parent)
    : QObject(parent)
    , registryManager_(registryManager)
    , injectionEngine_(injectionEngine)
    , permissionService_(permissionService)
    , pasteboard_(pasteboard)
    , settings_(settings)
    , onBatchCommand_(std::move(onBatchCommand))
    , onOpenQuick_(std::move(onOpenQuick))
    , fuzzySearch_(std::move(fuzzySearch)) {
    generationLocaleRaw_ =
        fromStd(settings_.string(generationLocaleKey).value_or(defaultLocaleRaw));
    // Settings are written on the main thread; a write from elsewhere is followed there.
    connect(&injectionEngine_, &InjectionEngine::previousContentUnavailable, this, [this] {
        // The engine serves the whole app, so its signal counts only while this palette has an
        // injection under way; finishInjection() reads the flag later.
        if (injecting_) {
            previousContentLost_ = true;
        }
    });
    settingsObserver_ = settings_.addObserver([this](std::string_view key) {
        if (key == generationLocaleKey) {
            QMetaObject::invokeMethod(this, &HUDViewModel::followGenerationLocale,
                                      Qt::AutoConnection);
        }
    });
}

HUDViewModel::~HUDViewModel() {
    // The observer holds a bare pointer to this object, so it must not outlive it.
    settings_.removeObserver(settingsObserver_);
}

void HUDViewModel::setQuery(const QString& query) {
    if (query == query_) {
        return;
    }
    query_ = query;
    emit queryChanged();
}

void HUDViewModel::editQuery(const QString& query) {
    setQuery(query);
    refresh();
}

void HUDViewModel::refresh() {
    visibleProviders_ =
        fuzzySearch_.search(query_.toStdString(), registryManager_.providers(), resultLimit);
    const int count = int(visibleProviders_.size());
    // A shorter list pulls the selection back: with index 4 and 2 results left it becomes 1. An
    // empty list gives 0, which the bounds checks in submit() and copySelected() then refuse.
    setSelectedIndex(count == 0 ? 0 : std::min(selectedIndex_, count - 1));
    regeneratePreviews();
    setStatusMessage(std::nullopt);
}

void HUDViewModel::regeneratePreviews() {
    // One context serves all rows, and the values are kept by provider id so that sampleFor()
    // later types or copies exactly what the row shows.
    const GenerationContext context = defaultGenerationContext(settings_);
    std::unordered_map<Uuid, QString> previews;
    previews.reserve(visibleProviders_.size());
    for (const AnyMockProvider& provider : visibleProviders_) {
        previews.insert_or_assign(provider.id, fromStd(provider.generate(context)));
    }
    // The map has to be in place before rebuildRows(), which looks up each visible provider with
    // at() and would throw on a missing id.
    samplePreviews_ = std::move(previews);
    rebuildRows();
    setStatusMessage(std::nullopt);
}

void HUDViewModel::moveSelectionUp() {
    if (!visibleProviders_.empty()) {
        setSelectedIndex(std::max(selectedIndex_ - 1, 0));
    }
}

// The selection stops at the ends and does not wrap: in a list of 3, moving down from index 2
// stays at 2.
void HUDViewModel::moveSelectionDown() {
    if (!visibleProviders_.empty()) {
        setSelectedIndex(std::min(selectedIndex_ + 1, int(visibleProviders_.size()) - 1));
    }
}

void HUDViewModel::submit() {
    // Tried before the selection, so a batch command works even when the search finds no provider.
    if (const auto rows = parseBatchCommand(query_)) {
        if (onBatchCommand_) {
            onBatchCommand_(*rows);
        }
        closePalette();
        return;
    }
    if (selectedIndex_ < 0 || selectedIndex_ >= int(visibleProviders_.size())) {
        return;
    }
    if (injecting_) {
        qCInfo(lcPalette) << "Return while a value is being typed: ignored";
        return;
    }
    // Set here, not in the queued call, so that a second Return arriving before that call is
    // already ignored. Without the permission the value is only copied, so no injection is
    // announced.
    if (permissionService_.isTrusted()) {
        setInjecting(true);
        previousContentLost_ = false;
        emit injectionStarted();
    }
    // Queued, so the current event is handled before the injection starts. The provider is
    // captured by value because visibleProviders_ may be replaced until then, and Qt drops the
    // call if this object is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, provider = visibleProviders_[std::size_t(selectedIndex_)]] {
            injectSelected(provider);
        },
        Qt::QueuedConnection);
}

void HUDViewModel::copySelected() {
    if (selectedIndex_ < 0 || selectedIndex_ >= int(visibleProviders_.size())) {
        return;
    }
    const QString sample = sampleFor(visibleProviders_[std::size_t(selectedIndex_)]);
    pasteboard_.clear();
    if (!pasteboard_.setText(sample)) {
        setStatusMessage(description(InjectionError::pasteboardWriteFailed));
        return;
    }
    setStatusMessage(copiedMessage);
}

void HUDViewModel::openBatchWorkspace() {
    if (onBatchCommand_) {
        onBatchCommand_(defaultBatchRowCount);
    }
    closePalette();
}

void HUDViewModel::openQuickWorkspace() {
    if (onOpenQuick_) {
        onOpenQuick_();
    }
    closePalette();
}

void HUDViewModel::close() {
    closePalette();
}

void HUDViewModel::openDirectTypingHelp() {
    if (const auto error = permissionService_.openAccessibilitySettings()) {
        setStatusMessage(AccessibilityPermissionService::description(*error));
    }
}

void HUDViewModel::injectSelected(const AnyMockProvider& provider) {
    const QString sample = sampleFor(provider);
    if (!permissionService_.isTrusted()) {
        setInjecting(false);
        pasteboard_.clear();
        if (!pasteboard_.setText(sample)) {
            // Nothing was copied, so the palette stays to say so.
            setStatusMessage(description(InjectionError::pasteboardWriteFailed));
            return;
        }
        // The palette stays, so the hint is read, and offers the page that explains it.
        offersDirectTypingHelp_ = true;
        setStatusMessage(desktopText(copiedUntrustedMessage, texts_));
        return;
    }
    if (const auto unreachable = onCheckReach ? onCheckReach() : std::nullopt) {
        pasteboard_.clear();
        setStatusMessage(pasteboard_.setText(sample)
                             ? QStringLiteral("Copied. %1; paste it with Ctrl+V.").arg(*unreachable)
                             : description(InjectionError::pasteboardWriteFailed));
        return;
    }
    setInjecting(true);
    QPointer<HUDViewModel> self(this);
    InjectionEngine::ChordGate gate;
    if (onPreparePaste) {
        gate = [self](std::function<void()> post) {
            if (self && self->onPreparePaste) {
                self->onPreparePaste(std::move(post));
            } else {
                post();
            }
        };
    }
    auto* watcher = new QFutureWatcher<InjectionResult>(this);
    connect(watcher, &QFutureWatcher<InjectionResult>::finished, this, [self, watcher] {
        watcher->deleteLater();
        if (self) {
            self->finishInjection(watcher->future().resultCount() > 0
                                      ? watcher->result()
                                      : InjectionResult(InjectionError::eventPostFailed));
        }
    });
    watcher->setFuture(injectionEngine_.inject(sample, std::move(gate)));
}

void HUDViewModel::setInjecting(bool injecting) {
    if (injecting == injecting_) {
        return;
    }
    injecting_ = injecting;
    emit injectingChanged();
}

void HUDViewModel::finishInjection(InjectionResult result) {
    setInjecting(false);
    if (!result || *result == InjectionError::noFocusedWindow ||
        *result == InjectionError::pasteNotTaken) {
        const bool lost = std::exchange(previousContentLost_, false);
        if (result || lost) {
            const QString message = !result ? typedWithoutRestoreMessage
                                    : *result == InjectionError::pasteNotTaken
                                        ? copiedNotTakenMessage
                                        : copiedNoWindowMessage;
            setStatusMessage(message);
            emit notice(message);
        }
        closePalette();
        return;
    }
    if (*result == InjectionError::accessibilityPermissionMissing) {
        // Lost since the check: ask again (the desktop prompts only while it is missing).
        permissionService_.requestTrust();
        setStatusMessage(desktopText(enableAccessibilityMessage, texts_));
    } else {
        setStatusMessage(description(*result));
    }
    emit injectionFailed();
}

// Splits on runs of whitespace and ignores case: "  Batch   50 rows" gives the pieces batch, 50
// and rows, of which only 50 is read as the count. "batch" alone gives the default count, while
// "batches" is an ordinary search and returns nothing.
std::optional<int> HUDViewModel::parseBatchCommand(const QString& text) {
    const QString command = text.trimmed().toLower();
    QStringList pieces;
    QString piece;
    for (const QChar c : command) {
        if (c.isSpace()) {
            if (!piece.isEmpty()) {
                pieces.push_back(piece);
                piece.clear();
            }
        } else {
            piece.push_back(c);
        }
    }
    if (!piece.isEmpty()) {
        pieces.push_back(piece);
    }
    if (pieces.isEmpty() || pieces.front() != QLatin1String("batch")) {
        return std::nullopt;
    }
    if (pieces.size() == 1) {
        return defaultBatchRowCount;
    }
    // Anything that is not a whole number asks for the default count.
    return readBatchRowCount(pieces[1].toStdString()).value_or(defaultBatchRowCount);
}

QString HUDViewModel::categoryTitle(MockCategory category) {
    const QString raw = fromView(rawValue(category));
    if (raw.isEmpty()) {
        return raw;
    }
    // Only the first letter ends up in upper case: a raw value fooBar becomes Foobar.
    return raw.left(1).toUpper() + raw.mid(1).toLower();
}

QString HUDViewModel::rowAccessibleName(const QString& displayName, const QString& sample) const {
    return displayName + QStringLiteral(", ") + sample;
}

QString HUDViewModel::rowAccessibleValue(const QString& sample, bool selected) const {
    return (selected ? QStringLiteral("Selected. Sample ") : QStringLiteral("Sample ")) + sample;
}

QVariantList HUDViewModel::shortcutChips() const {
    // spokenKeys: what a screen reader says for the keys ("⏎" is read as a symbol name).
    const auto chip = [](const QString& keys, const QString& label) {
        const QString shown = desktopText(keys);
        // desktopText() may replace the keys, so the spoken form is chosen from the text actually
        // shown.
        const QString spoken = shown == QStringLiteral("⏎") ? QStringLiteral("Return") : shown;
        return QVariantMap{
            {QStringLiteral("keys"), shown},
            {QStringLiteral("label"), label},
            {QStringLiteral("accessibleName"), spoken + QStringLiteral(": ") + label}};
    };
    return {chip(QStringLiteral("⏎"), QStringLiteral("Inject")),
            chip(QStringLiteral("⌘C"), QStringLiteral("Copy")),
            chip(QStringLiteral("⌘R"), QStringLiteral("Regen")),
            chip(QStringLiteral("⌘B"), QStringLiteral("Batch"))};
}

QString HUDViewModel::rowAccessibilityHint() const {
    return desktopText(u"Press Return to inject, Command-C to copy");
}

QString HUDViewModel::searchPlaceholder() const {
    return QStringLiteral("Search templates or type batch");
}

QString HUDViewModel::sampleFor(const AnyMockProvider& provider) const {
    if (const auto found = samplePreviews_.find(provider.id); found != samplePreviews_.end()) {
        return found->second;
    }
    // Reached when the provider has no preview, for instance because the list changed between
    // submit() and the queued injectSelected(). The value is then a new one that no row has shown.
    return fromStd(provider.generate(defaultGenerationContext(settings_)));
}

void HUDViewModel::setSelectedIndex(int index) {
    if (index == selectedIndex_) {
        return;
    }
    selectedIndex_ = index;
    emit selectedIndexChanged();
}

void HUDViewModel::setStatusMessage(std::optional<QString> message) {
    if (message != desktopText(copiedUntrustedMessage, texts_)) {
        offersDirectTypingHelp_ = false;
    }
    if (message == statusMessage_) {
        return;
    }
    statusMessage_ = std::move(message);
    if (statusMessage_) {
        qCInfo(lcPalette).noquote() << QStringLiteral("Status: %1").arg(*statusMessage_);
    }
    emit statusMessageChanged();
}

void HUDViewModel::rebuildRows() {
    QVariantList rows;
    rows.reserve(qsizetype(visibleProviders_.size()));
    for (const AnyMockProvider& provider : visibleProviders_) {
        const QString name = fromStd(provider.displayName);
        const QString sample = samplePreviews_.at(provider.id);
        rows.push_back(QVariantMap{
            {QStringLiteral("id"), fromStd(provider.id.uppercaseString())},
            {QStringLiteral("displayName"), name},
            {QStringLiteral("category"), categoryTitle(provider.category)},
            {QStringLiteral("sample"), sample},
            {QStringLiteral("accessibleName"), rowAccessibleName(name, sample)},
        });
    }
    rows_ = std::move(rows);
    emit rowsChanged();
}

void HUDViewModel::followGenerationLocale() {
    const QString raw = fromStd(settings_.string(generationLocaleKey).value_or(defaultLocaleRaw));
    // A missing key counts as en-US, so writing en-US where nothing was stored changes nothing,
    // and the values on screen stay as they are.
    if (raw == generationLocaleRaw_) {
        return;
    }
    generationLocaleRaw_ = raw;
    emit generationLocaleChanged();
    regeneratePreviews();
}

void HUDViewModel::closePalette() {
    if (onClose) {
        onClose();
    }
}

} // namespace pelto
