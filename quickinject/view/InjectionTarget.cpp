#include "InjectionTarget.h"

#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QPointer>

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
    return activeWindow_.watchActivations([self] {
        if (self) {
            self->noteActiveWindow();
        }
    });
}

void InjectionTarget::noteActiveWindow() {
    const auto active = activeWindow_.activeWindow();
    if (active && !(isOwnWindow_ && isOwnWindow_(active->id))) {
        target_ = active;
    }
}

void InjectionTarget::inject(const QString& text, std::function<void(InjectValueResult)> done) {
    poll_.stop();
    if (!target_) {
        done(InjectValueResult{std::nullopt, true});
        return;
    }
    activeWindow_.requestActivation(target_->id);
    pasteWhenActive(text, std::move(done), refocusTimeoutMilliseconds / pollMilliseconds);
}

void InjectionTarget::pasteWhenActive(QString text, std::function<void(InjectValueResult)> done,
                                      int attemptsLeft) {
    const auto active = activeWindow_.activeWindow();
    if (target_ && active && active->id == target_->id) {
        auto* watcher = new QFutureWatcher<InjectionResult>(this);
        connect(watcher, &QFutureWatcher<InjectionResult>::finished, this,
                [watcher, done = std::move(done)] {
                    watcher->deleteLater();
                    done(InjectValueResult{watcher->future().resultCount() > 0
                                               ? watcher->result()
                                               : InjectionResult(InjectionError::eventPostFailed),
                                           false});
                });
        watcher->setFuture(injectionEngine_.inject(text));
        return;
    }
    if (attemptsLeft <= 0 || !target_) {
        qCWarning(lcTarget) << "The window to inject into did not become active; nothing typed";
        target_.reset();
        done(InjectValueResult{std::nullopt, true});
        return;
    }
    poll_.disconnect();
    connect(&poll_, &QTimer::timeout, this,
            [this, text = std::move(text), done = std::move(done), attemptsLeft]() mutable {
                pasteWhenActive(std::move(text), std::move(done), attemptsLeft - 1);
            });
    poll_.start(pollMilliseconds);
}

} // namespace pelto
