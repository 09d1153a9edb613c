/*
 * Keeps the last active window that is not the program's own as the target and hands focus back to
 * it before text is sent. Activation callbacks update the target; inject() wraps prepare(), which
 * requests activation and then polls through runWhenActive() until the target is active or the
 * attempts run out. One timer serves every request.
 */
#include "InjectionTarget.h"

#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QPointer>

#include <memory>

namespace pelto {

Q_LOGGING_CATEGORY(lcTarget, "pelto.quickinject")

namespace {

constexpr int pollMilliseconds = 10;

} // namespace

InjectionTarget::InjectionTarget(ActiveWindow& activeWindow, InjectionEngine& injectionEngine,
                                 std::function<bool(std::uint64_t)> isOwnWindow, QObject* parent)
    : QObject(parent)
    , activeWindow_(activeWindow)
    , injectionEngine_(injectionEngine)
    , isOwnWindow_(std::move(isOwnWindow)) {
    poll_.setSingleShot(true);
}

bool InjectionTarget::start() {
    QPointer<InjectionTarget> self(this);
    // The QPointer covers a callback that arrives after this object is destroyed.
    return activeWindow_.watchActivations([self] {
        if (self) {
            self->noteActiveWindow();
        }
    });
}

void InjectionTarget::noteActiveWindow() {
    const auto active = activeWindow_.activeWindow();
    // One of our own windows, or no active window, leaves the previous target in place.
    if (active && !(isOwnWindow_ && isOwnWindow_(active->id))) {
        target_ = active;
    }
}

void InjectionTarget::inject(const QString& text, std::function<void(InjectValueResult)> done) {
    // Both callbacks below need the same move-only-once function, so they share it.
    auto shared = std::make_shared<std::function<void(InjectValueResult)>>(std::move(done));
    prepare(
        [this, text, shared] {
            auto* watcher = new QFutureWatcher<InjectionResult>(this);
            // Connected before setFuture(), so a future that is already finished is still
            // reported. A future that ended without a result counts as a failed post, because
            // result() needs one to read.
            connect(watcher, &QFutureWatcher<InjectionResult>::finished, this, [watcher, shared] {
                watcher->deleteLater();
                (*shared)(InjectValueResult{watcher->future().resultCount() > 0
                                                ? watcher->result()
                                                : InjectionResult(InjectionError::eventPostFailed),
                                            false});
            });
            watcher->setFuture(injectionEngine_.inject(text));
        },
        [shared] {
            (*shared)(InjectValueResult{std::nullopt, true});
        });
}

void InjectionTarget::prepare(std::function<void()> paste, std::function<void()> unreachable) {
    // Drops an earlier request that is still polling.
    poll_.stop();
    if (!target_) {
        unreachable();
        return;
    }
    activeWindow_.requestActivation(target_->id);
    runWhenActive(std::move(paste), std::move(unreachable),
                  refocusTimeoutMilliseconds / pollMilliseconds);
}

void InjectionTarget::runWhenActive(std::function<void()> paste, std::function<void()> unreachable,
                                    int attemptsLeft) {
    const auto active = activeWindow_.activeWindow();
    if (target_ && active && active->id == target_->id) {
        paste();
        return;
    }
    // With 1000 ms and 10 ms steps the count starts at 100: one immediate check, then up to 100
    // timed ones.
    if (attemptsLeft <= 0 || !target_) {
        qCWarning(lcTarget) << "The window to inject into did not become active; nothing typed";
        // Later requests fail at once until another window is noted.
        target_.reset();
        unreachable();
        return;
    }
    // Removes the previous attempt's handler; otherwise one timeout would run both.
    poll_.disconnect();
    connect(&poll_, &QTimer::timeout, this,
            [this, paste = std::move(paste), unreachable = std::move(unreachable),
             attemptsLeft]() mutable {
                runWhenActive(std::move(paste), std::move(unreachable), attemptsLeft - 1);
            });
    poll_.start(pollMilliseconds);
}

} // namespace pelto
