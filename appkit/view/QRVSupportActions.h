#pragma once

#include "QRVKitContext.h"

#include <QString>
#include <QUrl>

// The actions behind "Contact Support", "Copy Diagnostic Info" and the link buttons. Each
// returns what the user should read about its outcome (empty when the outcome speaks for
// itself, such as a mail application opening).
class QRVSupportActions {
public:
    explicit QRVSupportActions(QRVKitContext context)
        : context_(std::move(context)) {}

    // Opens the support e-mail with the diagnostics filled in (the plain address without
    // diagnostics). When no mail application takes it, the address goes to the clipboard and the
    // message says so. Without a contact address nothing happens.
    QString contactSupport();
    // Writes the diagnostic text to the clipboard; nothing without diagnostics.
    QString copyDiagnostics();
    // Opens one of the product's links.
    QString openLink(const QUrl& url);

    // The link contactSupport opens; empty without a contact address.
    QUrl supportMailLink() const;

    const QRVKitContext& context() const { return context_; }

private:
    QRVKitContext context_;
};
