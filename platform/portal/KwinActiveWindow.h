#pragma once

#include "engine/Expected.h"
#include "platform/QtActiveWindow.h"

#include <QObject>
#include <QString>
#include <QTemporaryFile>

#include <memory>
#include <string>

namespace pelto {

// KWin on Wayland: which application has the focus, as a KWin script that Pelto loads reports
// it over D-Bus (each activation's resource class and name). On top of QtActiveWindow, whose
// answer it keeps (Pelto's own windows, and id 0 for another application's), it adds the other
// application's names, so terminals get their paste chord.
class KwinActiveWindow final : public QObject, public ActiveWindow {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "works.qrv.Pelto.ActiveWindow")
public:
    // Fails where KWin does not answer on the session bus or refuses the script.
    static Expected<std::unique_ptr<KwinActiveWindow>, std::string> create();
    ~KwinActiveWindow() override;

    std::optional<WindowIdentity> activeWindow() const override;
    bool watchActivations(std::function<void()> changed) override;

public slots:
    // Called by the script, with strings only (its numbers would arrive as doubles).
    Q_SCRIPTABLE void activated(const QString& resourceClass, const QString& resourceName,
                                const QString& pid);

private:
    KwinActiveWindow();

    QtActiveWindow focus_;
    QTemporaryFile script_;
    QString pluginName_;
    QString resourceClass_;
    QString resourceName_;
    bool ours_ = false;
    std::function<void()> changed_;
};

} // namespace pelto
