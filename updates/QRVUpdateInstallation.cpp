/*
 * Describes the running build from preprocessor definitions and decodes its public keys. Each
 * definition has a fallback, so the code also compiles when the build sets none.
 */
#include "QRVUpdateInstallation.h"

#include <QByteArray>
#include <QRegularExpression>

#ifndef PELTO_VERSION
#define PELTO_VERSION "0.0.0"
#endif
#ifndef PELTO_DEBIAN_VERSION
// Falls back to the plain version, so this must stay below the PELTO_VERSION default.
#define PELTO_DEBIAN_VERSION PELTO_VERSION
#endif
#ifndef PELTO_BUILD_NUMBER
#define PELTO_BUILD_NUMBER "0"
#endif
#ifndef PELTO_DEBIAN_ARCHITECTURE
#define PELTO_DEBIAN_ARCHITECTURE "amd64"
#endif
#ifndef PELTO_UPDATE_PUBLIC_KEYS
#define PELTO_UPDATE_PUBLIC_KEYS ""
#endif

namespace pelto {

QRVUpdateInstallation QRVUpdateInstallation::compiledIn() {
    QRVUpdateInstallation installation;
    installation.debianVersion = PELTO_DEBIAN_VERSION;
    installation.shortVersion = PELTO_VERSION;
    installation.buildNumber = PELTO_BUILD_NUMBER;
    installation.architecture = PELTO_DEBIAN_ARCHITECTURE;
    installation.publicKeys = decodePublicKeys(QStringLiteral(PELTO_UPDATE_PUBLIC_KEYS));
    return installation;
}

std::vector<std::vector<std::uint8_t>>
QRVUpdateInstallation::decodePublicKeys(const QString& text) {
    std::vector<std::vector<std::uint8_t>> keys;
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    for (const auto& entry : text.split(separators, Qt::SkipEmptyParts)) {
        // Strict decoding drops an entry with a stray character instead of skipping that character
        // and yielding a different key.
        const auto decoded = QByteArray::fromBase64Encoding(
            entry.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Other lengths are left out, so an empty result means that no usable key exists, which
        // the manager reports as an unavailable update system.
        if (decoded && decoded.decoded.size() == 32) {
            keys.emplace_back(decoded.decoded.begin(), decoded.decoded.end());
        }
    }
    return keys;
}

} // namespace pelto
