/*
 * Installs a downloaded package by running a helper program through pkexec, and finds out from
 * apt-cache whether a repository offers a package. install returns at once and reports through its
 * callback from the event loop, whereas isManagedByApt blocks its caller until apt-cache answers.
 */
#include "DebianUpdateInstaller.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <sstream>

namespace pelto {

DebianUpdateInstaller::DebianUpdateInstaller(QObject* parent)
    : QObject(parent) {}

QString DebianUpdateInstaller::helperPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/pelto-update-helper");
}

void DebianUpdateInstaller::install(const QString& path, const std::string&,
                                    const QByteArray& signature, Completion done) {
    auto* process = new QProcess(this);
    connect(
        process, &QProcess::finished, this, [process, done](int status, QProcess::ExitStatus exit) {
            process->deleteLater();
            // After a crash the status means nothing, so this comes before any look at the exit
            // code.
            if (exit != QProcess::NormalExit) {
                return done(QRVUpdateError::installFailed("the installer stopped"));
            }
            // pkexec: 126 the user dismissed the authentication, 127 not authorised.
            if (status == 126 || status == 127) {
                return done(QRVUpdateError{QRVUpdateError::Kind::cancelled, {}});
            }
            // pkexec passes on the exit code of the helper, so these cases must match the codes it
            // returns. Any other code ends up in the message, as in "the installer failed with
            // status 3".
            switch (status) {
            case 0:
                return done(std::nullopt);
            case 4:
                return done(
                    QRVUpdateError::installFailed("the package's signature does not verify"));
            case 5:
                return done(QRVUpdateError::installFailed("the package is not a newer Pelto"));
            case 6:
                return done(QRVUpdateError::installFailed("apt-get could not install the package"));
            default:
                return done(QRVUpdateError::installFailed("the installer failed with status " +
                                                          std::to_string(status)));
            }
        });
    connect(process, &QProcess::errorOccurred, this, [process, done](QProcess::ProcessError error) {
        // A process that fails to start never emits finished, so done must be called here. Other
        // errors are ignored because a crash also emits finished, and handling both would call
        // done twice.
        if (error == QProcess::FailedToStart) {
            process->deleteLater();
            done(QRVUpdateError::installFailed("pkexec is not installed"));
        }
    });
    // No shell: the arguments go to pkexec as they are.
    process->start(QStringLiteral("/usr/bin/pkexec"),
                   {helperPath(), path, QString::fromLatin1(signature.toBase64())});
}

bool DebianUpdateInstaller::policyNamesARepository(std::string_view policy) {
    std::istringstream lines{std::string(policy)};
    std::string line;
    bool inTable = false;
    while (std::getline(lines, line)) {
        if (line.find("Version table:") != std::string::npos) {
            inTable = true;
            continue;
        }
        // The lines above the table, such as the installed and candidate versions, name no source.
        if (!inTable) {
            continue;
        }
        // Source lines: "        500 https://… bookworm/main amd64 Packages" or "100
        // /var/lib/dpkg/status".
        std::istringstream words(line);
        std::string priority;
        std::string source;
        if (words >> priority >> source && !priority.empty() &&
            priority.find_first_not_of("0123456789-") == std::string::npos &&
            source != "/var/lib/dpkg/status") {
            return true;
        }
    }
    return false;
}

bool DebianUpdateInstaller::isManagedByApt(const QString& package) {
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    // apt translates its output, and policyNamesARepository looks for the English "Version
    // table:".
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("apt-cache"), {QStringLiteral("policy"), package});
    // Waits up to 10 seconds. If apt-cache is missing, too slow or fails, the answer is the same
    // as for a package without a repository.
    if (!process.waitForFinished(10000) || process.exitCode() != 0) {
        return false;
    }
    return policyNamesARepository(process.readAllStandardOutput().toStdString());
}

} // namespace pelto
