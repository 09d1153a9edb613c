/*
 * Carries out the support actions through the context's link opener and clipboard, turning each
 * outcome into a message for the user, empty when there is nothing to say. Contacting support has
 * two fallbacks: a mail link that does not parse is rebuilt without diagnostics, and a link
 * nothing opens leads to the address being copied. Diagnostics are fetched anew for each call that
 * needs them.
 */
#include "QRVSupportActions.h"

#include "QRVDiagnosticInfoBuilder.h"

#include <QLoggingCategory>

QUrl QRVSupportActions::supportMailLink() const {
    const auto& address = context_.identity.links().contactEmail();
    if (!address) {
        return {};
    }
    const std::string link = QRVDiagnosticInfoBuilder::mailLink(*address, context_.diagnostics());
    // Strict parsing rejects a malformed link instead of repairing it, which lets the check below
    // catch it.
    QUrl url(qrvString(link), QUrl::StrictMode);
    if (!url.isValid()) {
        url = QUrl(qrvString(QRVDiagnosticInfoBuilder::mailLink(*address, std::nullopt)));
    }
    return url;
}

QString QRVSupportActions::contactSupport() {
    const QUrl link = supportMailLink();
    if (link.isEmpty()) {
        return {};
    }
    if (context_.urlOpener.open(link)) {
        qCInfo(lcAppKit) << "Support e-mail handed to the mail application";
        return {};
    }
    // A non-empty link means supportMailLink found an address, so the optional holds a value here.
    const QString address = qrvString(*context_.identity.links().contactEmail());
    if (context_.clipboard.write(address)) {
        qCWarning(lcAppKit) << "No mail application opened the support e-mail; the address "
                               "was copied instead";
        return QStringLiteral("No mail app opened the support e-mail, so the address %1 was "
                              "copied to the clipboard.")
            .arg(address);
    }
    qCWarning(lcAppKit) << "No mail application opened the support e-mail, and the clipboard "
                           "did not take the address";
    // The last resort names the address in the message itself, so the user can still type it.
    return QStringLiteral("No mail app opened the support e-mail. Write to %1.").arg(address);
}

QString QRVSupportActions::copyDiagnostics() {
    const auto diagnostics = context_.diagnostics();
    if (!diagnostics) {
        return {};
    }
    if (context_.clipboard.write(qrvString(QRVDiagnosticInfoBuilder::copyText(*diagnostics)))) {
        qCInfo(lcAppKit) << "Diagnostic info copied";
        return QStringLiteral("Diagnostic info copied to the clipboard.");
    }
    qCWarning(lcAppKit) << "The clipboard did not take the diagnostic info";
    return QStringLiteral("Unable to write diagnostic info to the clipboard.");
}

QString QRVSupportActions::openLink(const QUrl& url) {
    if (context_.urlOpener.open(url)) {
        return {};
    }
    qCWarning(lcAppKit).noquote() << QStringLiteral("Nothing opened %1").arg(url.toString());
    return QStringLiteral("No app opened %1.").arg(url.toString());
}
