#pragma once

#include <QString>

// Puts plain text on the system clipboard.
class QRVClipboardWriting {
public:
    virtual ~QRVClipboardWriting() = default;
    // Clears the clipboard, then sets the text; false when the clipboard did not take it.
    virtual bool write(const QString& text) = 0;
};

// Through QGuiApplication's clipboard.
class DefaultClipboardWriter final : public QRVClipboardWriting {
public:
    bool write(const QString& text) override;
};
