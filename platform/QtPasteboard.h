#pragma once

#include "Pasteboard.h"

#include <QMimeData>
#include <QObject>
#include <QPointer>

class QClipboard;

namespace pelto {

// The Pasteboard over QClipboard's CLIPBOARD mode.
//
// Qt emits dataChanged synchronously for our own writes and, on X11, once more later when the
// server echoes them back. Counting every signal would make our own echo look like somebody
// else's write, so a signal counts only when the clipboard no longer holds what we last wrote.
class QtPasteboard : public QObject, public Pasteboard {
    Q_OBJECT
public:
    explicit QtPasteboard(QClipboard* clipboard, QObject* parent = nullptr);

    void clear() override;
    bool setContent(const PasteboardContent& content) override;
    PasteboardContent content() const override;
    std::optional<QString> text() const override;
    std::uint64_t changeCount() const override { return changeCount_; }

protected:
    QClipboard* clipboard() const { return clipboard_; }

private:
    void clipboardChanged();
    bool holdsOurWrite() const;

    QClipboard* clipboard_;
    QPointer<const QMimeData> lastWritten_;
    std::uint64_t changeCount_ = 0;
    bool writing_ = false;
};

} // namespace pelto
