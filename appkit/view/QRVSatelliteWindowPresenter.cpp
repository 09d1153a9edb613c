#include "QRVSatelliteWindowPresenter.h"

#include "QRVKitContext.h"
#include "ui/DesignFonts.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlError>
#include <QScreen>
#include <QtQml/qqmlextensionplugin.h>

// The QML modules are static: their plugins are linked in and imported here.
Q_IMPORT_QML_PLUGIN(QRVUIPlugin)
Q_IMPORT_QML_PLUGIN(QRVAppKitPlugin)

namespace {

// A kit window closes from the keyboard: Escape or Ctrl+W that no control took for itself (an
// open combo box list takes Escape and closes). Widgets' shortcut map ignores windows that are
// not widgets, so the keys are read here rather than through QShortcut.
class KitWindow final : public QQuickView {
public:
    explicit KitWindow(QQmlEngine& engine)
        : QQuickView(&engine, nullptr) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        QQuickView::keyPressEvent(event);
        if (!event->isAccepted() &&
            (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Close))) {
            event->accept();
            close();
        }
    }
};

} // namespace

QRVSatelliteWindowPresenter::QRVSatelliteWindowPresenter(QObject* parent)
    : QObject(parent) {}

QQmlEngine& QRVSatelliteWindowPresenter::engine() {
    if (!engine_) {
        pelto::registerDesignFonts();
        engine_ = std::make_unique<QQmlEngine>();
        engine_->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }
    return *engine_;
}

QRVSatelliteWindowPresenter::~QRVSatelliteWindowPresenter() {
    // Windows that go with the app were not closed by the user: nobody hears of it.
    for (const auto& window : std::as_const(windows_)) {
        if (window) {
            // Without this, deleting a visible window could run the visibleChanged handler, which
            // emits windowClosed and changes windows_ during the loop. The views must go here,
            // before engine_ is destroyed with the members.
            window->disconnect();
            delete window.data();
        }
    }
}

QQuickView* QRVSatelliteWindowPresenter::window(const QString& identifier) const {
    return windows_.value(identifier).data();
}

QQuickView* QRVSatelliteWindowPresenter::present(Window spec) {
    QQuickView* view = window(spec.identifier);
    if (view) {
        delete spec.viewModel;
    } else {
        view = new KitWindow(engine());
        view->setObjectName(spec.identifier);
        view->setTitle(spec.title);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setColor(QColor(QStringLiteral("#1E2025")));
        if (spec.viewModel) {
            spec.viewModel->setParent(view);
        }
        view->setInitialProperties(
            {{QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(spec.viewModel)}});
        view->setSource(spec.source);
        if (view->status() == QQuickView::Error) {
            for (const QQmlError& error : view->errors()) {
                qCCritical(lcAppKit).noquote() << error.toString();
            }
            delete view;
            return nullptr;
        }
        view->resize(spec.size);
        view->setMinimumSize(spec.minimumSize.isValid() ? spec.minimumSize : spec.size);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect frame = screen->availableGeometry();
            view->setPosition(frame.center() -
                              QPoint(spec.size.width() / 2, spec.size.height() / 2));
        }
        windows_.insert(spec.identifier, view);
        const QString identifier = spec.identifier;
        const bool kept = spec.keptWhenClosed;
        connect(view, &QWindow::visibleChanged, this, [this, view, identifier, kept](bool visible) {
            if (visible) {
                return;
            }
            emit windowClosed(identifier);
            if (!kept && windows_.value(identifier) == view) {
                windows_.remove(identifier);
                view->deleteLater();
            }
        });
    }
    view->show();
    view->raise();
    view->requestActivate();
    return view;
}

void QRVSatelliteWindowPresenter::close(const QString& identifier) {
    if (QQuickView* view = window(identifier)) {
        view->close();
    }
}
