#include "KwinActiveWindow.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QLoggingCategory>

namespace pelto {

Q_LOGGING_CATEGORY(lcKwinWindow, "pelto.platform")

namespace {

const QString kwinService = QStringLiteral("org.kde.KWin");
const QString scriptingPath = QStringLiteral("/Scripting");
const QString scriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString objectPath = QStringLiteral("/works/qrv/Pelto/ActiveWindow");

// The script: every activation (and the window active now) goes to this process's object.
QByteArray scriptText(const QString& service) {
    return QStringLiteral("function report(client) {\n"
                          "    callDBus('%1', '%2', 'works.qrv.Pelto.ActiveWindow', 'activated',\n"
                          "             client ? String(client.resourceClass) : '',\n"
                          "             client ? String(client.resourceName) : '', client ? "
                          "String(client.pid) : '');\n"
                          "}\n"
                          "workspace.clientActivated.connect(report);\n"
                          "report(workspace.activeClient);\n")
        .arg(service, objectPath)
        .toUtf8();
}

QDBusMessage scripting(const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kwinService, scriptingPath, scriptingInterface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
}

} // namespace

KwinActiveWindow::KwinActiveWindow()
    : script_(QDir::tempPath() + QStringLiteral("/pelto-kwin-XXXXXX.js"))
    , pluginName_(
          QStringLiteral("pelto-active-window-%1").arg(QCoreApplication::applicationPid())) {}

Expected<std::unique_ptr<KwinActiveWindow>, std::string> KwinActiveWindow::create() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusConnectionInterface* names = bus.interface();
    if (!bus.isConnected() || !names || !names->isServiceRegistered(kwinService)) {
        return unexpected(std::string("KWin does not answer on the session bus."));
    }
    std::unique_ptr<KwinActiveWindow> window(new KwinActiveWindow());
    if (!bus.registerObject(objectPath, window.get(), QDBusConnection::ExportScriptableSlots)) {
        return unexpected(std::string("Pelto could not take its D-Bus object for KWin's script."));
    }
    if (!window->script_.open() || window->script_.write(scriptText(bus.baseService())) < 0 ||
        !window->script_.flush()) {
        return unexpected(std::string("Pelto could not write its KWin script."));
    }
    const QDBusMessage loaded =
        scripting(QStringLiteral("loadScript"), {window->script_.fileName(), window->pluginName_});
    if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().value(0).toInt() < 0) {
        return unexpected(std::string("KWin did not load Pelto's script that reports the active "
                                      "window."));
    }
    scripting(QStringLiteral("start"));
    qCInfo(lcKwinWindow).noquote()
        << QStringLiteral("KWin runs Pelto's script %1 that reports the active window")
               .arg(loaded.arguments().value(0).toInt());
    return window;
}

KwinActiveWindow::~KwinActiveWindow() {
    QDBusConnection::sessionBus().unregisterObject(objectPath);
    scripting(QStringLiteral("unloadScript"), {pluginName_});
}

void KwinActiveWindow::activated(const QString& resourceClass, const QString& resourceName,
                                 const QString& pid) {
    resourceClass_ = resourceClass;
    resourceName_ = resourceName;
    ours_ = pid.toLongLong() == QCoreApplication::applicationPid();
    if (changed_) {
        changed_();
    }
}

std::optional<WindowIdentity> KwinActiveWindow::activeWindow() const {
    auto window = focus_.activeWindow();
    // Another application's window, which KWin named.
    if (window && window->id == 0 && !ours_) {
        window->instanceName = resourceName_;
        window->className = resourceClass_;
    }
    return window;
}

bool KwinActiveWindow::watchActivations(std::function<void()> changed) {
    changed_ = changed;
    return focus_.watchActivations(std::move(changed));
}

} // namespace pelto
