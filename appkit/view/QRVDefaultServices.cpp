/*
 * Implements link opening and clipboard writing on Qt's desktop services and defines the kit's
 * logging category.
 */
#include "QRVAppOpeningURLs.h"
#include "QRVClipboardWriting.h"
#include "QRVKitContext.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

Q_LOGGING_CATEGORY(lcAppKit, "qrv.appkit")

bool DefaultURLOpener::open(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool DefaultClipboardWriter::write(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    // Reading the text back reveals a clipboard that did not take it.
    return clipboard->text() == text;
}
