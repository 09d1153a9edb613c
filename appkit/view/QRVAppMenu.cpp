/*
 * Fills a menu owned by the caller, walking the requested sections in order and appending the
 * items of those that have some. Actions that go through support return a message, which is passed
 * to report; those that go through commands return nothing. Both objects are captured by
 * reference, so they must outlive the menu's actions.
 */
#include "QRVAppMenu.h"

#include <QMenu>

void QRVAppMenu::addItems(QMenu& menu, const QList<QRVAppMenuSection>& sections,
                          QRVCommandActions& commands, QRVSupportActions& support,
                          std::function<void(const QString&)> report) {
    const QRVAppIdentity& identity = support.context().identity;
    const QString name = qrvString(identity.productDisplayName());
    // Drops empty messages, which mean there is nothing to tell, and tolerates an unset report. It
    // holds its own copy of report because the actions fire after addItems has returned.
    const auto reporting = [report](QString message) {
        if (report && !message.isEmpty()) {
            report(message);
        }
    };
    for (const auto section : sections) {
        switch (section) {
        case QRVAppMenuSection::about:
            menu.addAction(QStringLiteral("About ") + name, &menu,
                           [&commands] { commands.showAbout(); });
            break;
        case QRVAppMenuSection::updates:
            break;
        case QRVAppMenuSection::support: {
            QMenu* help = menu.addMenu(name + QStringLiteral(" Help"));
            if (identity.links().contactEmail()) {
                help->addAction(QStringLiteral("Contact Support"), help,
                                [&support, reporting] { reporting(support.contactSupport()); });
            }
            const QUrl website(qrvString(identity.links().websiteURL()));
            help->addAction(QStringLiteral("Open Website"), help, [&support, reporting, website] {
                reporting(support.openLink(website));
            });
            help->addAction(QStringLiteral("Copy Diagnostic Info"), help,
                            [&commands] { commands.copyDiagnostics(); });
            break;
        }
        case QRVAppMenuSection::diagnostics:
            menu.addAction(QStringLiteral("Copy Diagnostic Info"), &menu,
                           [&commands] { commands.copyDiagnostics(); });
            break;
        }
    }
}
