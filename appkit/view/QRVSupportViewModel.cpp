/*
 * Builds the support page's rows once, in display order, each pairing a title and symbol with an
 * action that returns a message. Documentation, contact and privacy rows appear only when the
 * product has those links. Views read titles and symbols through rows and pass a row's position to
 * trigger, which runs its action and publishes the message.
 */
#include "QRVSupportViewModel.h"

#include <QVariantMap>

QRVSupportViewModel::QRVSupportViewModel(QRVSupportActions& actions, QObject* parent)
    : QObject(parent)
    , actions_(actions) {
    const QRVAppLinks& links = actions.context().identity.links();
    // The inner lambda keeps its own QUrl, because the url reference need not outlast this call.
    const auto opener = [this](const std::string& url) {
        return [this, url = QUrl(qrvString(url))] { return actions_.openLink(url); };
    };
    rows_.append({QStringLiteral("Open Support"), QStringLiteral("lifepreserver"),
                  opener(links.supportURL())});
    if (links.documentationURL()) {
        rows_.append({QStringLiteral("Open Documentation"), QStringLiteral("book"),
                      opener(*links.documentationURL())});
    }
    rows_.append(
        {QStringLiteral("Open Website"), QStringLiteral("globe"), opener(links.websiteURL())});
    if (links.contactEmail()) {
        rows_.append({QStringLiteral("Contact"), QStringLiteral("envelope"),
                      [this] { return actions_.contactSupport(); }});
    }
    rows_.append({QStringLiteral("Copy Diagnostic Info"), QStringLiteral("doc.on.doc"),
                  [this] { return actions_.copyDiagnostics(); }});
    if (links.privacyURL()) {
        rows_.append({QStringLiteral("Privacy Policy"), QStringLiteral("hand.raised"),
                      opener(*links.privacyURL())});
    }
}

QVariantList QRVSupportViewModel::rows() const {
    QVariantList list;
    for (const Row& row : rows_) {
        list.append(QVariantMap{{QStringLiteral("title"), row.title},
                                {QStringLiteral("symbol"), row.symbol}});
    }
    return list;
}

QStringList QRVSupportViewModel::rowTitles() const {
    QStringList titles;
    for (const Row& row : rows_) {
        titles.append(row.title);
    }
    return titles;
}

// Positions depend on the optional rows: index 1 is Open Documentation when that link exists and
// Open Website otherwise. Out-of-range indexes are ignored.
void QRVSupportViewModel::trigger(int index) {
    if (index < 0 || index >= rows_.size()) {
        return;
    }
    // An empty result clears the previous message.
    statusMessage_ = rows_[index].action();
    emit statusMessageChanged();
}
