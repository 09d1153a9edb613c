/*
 * Supplies the About window with texts and link buttons. Version, build and the link list are
 * fixed in the constructor, while name, company and brand details are looked up through the shared
 * actions object on each read. Only the status message changes later, when a link is opened.
 */
#include "QRVAboutViewModel.h"

#include "QRVBrandPack.h"

// Keeps a reference to actions, which must outlive this object.
QRVAboutViewModel::QRVAboutViewModel(QRVSupportActions& actions, QRVBundleInfo bundle,
                                     QObject* parent)
    : QObject(parent)
    , actions_(actions) {
    if (bundle.appVersion && !bundle.appVersion->empty()) {
        versionText_ = QStringLiteral("Version ") + qrvString(*bundle.appVersion);
    }
    if (bundle.buildNumber && !bundle.buildNumber->empty()) {
        buildText_ = QStringLiteral("Build ") + qrvString(*bundle.buildNumber);
    }
    const QRVAppLinks& links = actions.context().identity.links();
    // The website always has index 0; without a privacy link the terms move up to index 1.
    links_.append({QStringLiteral("Website"), QUrl(qrvString(links.websiteURL()))});
    if (links.privacyURL()) {
        links_.append({QStringLiteral("Privacy Policy"), QUrl(qrvString(*links.privacyURL()))});
    }
    if (links.termsURL()) {
        links_.append({QStringLiteral("Terms"), QUrl(qrvString(*links.termsURL()))});
    }
}

QString QRVAboutViewModel::displayName() const {
    return qrvString(actions_.context().identity.productDisplayName());
}

QString QRVAboutViewModel::companyText() const {
    return QStringLiteral("© ") + qrvString(actions_.context().identity.branding().legalName);
}

QString QRVAboutViewModel::originNote() const {
    const auto brand =
        QRVBrandPack::registered(qrvString(actions_.context().identity.productSlug()));
    return brand ? brand->originNote : QString();
}

QString QRVAboutViewModel::accentColor() const {
    const auto brand =
        QRVBrandPack::registered(qrvString(actions_.context().identity.productSlug()));
    // Used when no brand is registered for the slug.
    return brand ? brand->accent.name() : QStringLiteral("#64d2ff");
}

QStringList QRVAboutViewModel::linkTitles() const {
    QStringList titles;
    for (const auto& link : links_) {
        titles.append(link.first);
    }
    return titles;
}

// The index refers to linkTitles, which follows the order of links_; one out of range is ignored
// and leaves the status as it was.
void QRVAboutViewModel::openLink(int index) {
    if (index < 0 || index >= links_.size()) {
        return;
    }
    statusMessage_ = actions_.openLink(links_[index].second);
    emit statusMessageChanged();
}
