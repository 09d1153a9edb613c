#pragma once

#include "QRVUpdateInstaller.h"

#include <QObject>

#include <string_view>

namespace pelto {

// Installs a verified update of a hand-installed package: pkexec runs pelto-update-helper (beside
// the app, /usr/libexec/pelto), which checks the file again as root and installs it with apt-get.
// Where apt itself gets Pelto from a repository, the app only says that an update exists and
// makes no installer (isManagedByApt).
class DebianUpdateInstaller final : public QObject, public QRVUpdateInstaller {
    Q_OBJECT
public:
    explicit DebianUpdateInstaller(QObject* parent = nullptr);

    void install(const QString& path, const std::string& version, const QByteArray& signature,
                 Completion done) override;

    // True when apt knows a repository that offers the package (`apt-cache policy PACKAGE`).
    static bool isManagedByApt(const QString& package = QStringLiteral("pelto"));
    // The same decision on the text of `LC_ALL=C apt-cache policy`: a version-table source
    // other than the dpkg status file.
    static bool policyNamesARepository(std::string_view policy);

    // The helper's path: pelto-update-helper beside this executable.
    static QString helperPath();
};

} // namespace pelto
