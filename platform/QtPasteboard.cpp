#include "QtPasteboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QLoggingCategory>

#include <array>

namespace pelto {

Q_LOGGING_CATEGORY(lcPasteboard, "pelto.pasteboard")

namespace {

// X selection targets that describe the transfer, not the content, and Qt's in-process image
// format (its bytes are whatever the owner sent as an image, so the real image/* format is kept).
bool isContentFormat(const QString& format) {
    static const std::array<QString, 7> skipped{
        QStringLiteral("TARGETS"),
        QStringLiteral("MULTIPLE"),
        QStringLiteral("TIMESTAMP"),
        QStringLiteral("SAVE_TARGETS"),
        QStringLiteral("DELETE"),
        QStringLiteral("INSERT_SELECTION"),
        QStringLiteral("application/x-qt-image"),
    };
    return std::find(skipped.begin(), skipped.end(), format) == skipped.end();
}

// An owner that takes longer than this to list its formats is reported: it held up the app.
constexpr qint64 slowOwnerMilliseconds = 1000;

} // namespace

QtPasteboard::QtPasteboard(QClipboard* clipboard, QObject* parent)
    : QObject(parent)
    , clipboard_(clipboard) {
    connect(clipboard_, &QClipboard::dataChanged, this, &QtPasteboard::clipboardChanged);
}

bool QtPasteboard::holdsOurWrite() const {
    // ownsClipboard() is false on platforms without a clipboard server (offscreen); there the
    // pointer comparison alone decides.
    return lastWritten_ && clipboard_->mimeData(QClipboard::Clipboard) == lastWritten_.data();
}

void QtPasteboard::clipboardChanged() {
    if (writing_ || holdsOurWrite()) {
        return;
    }
    ++changeCount_;
}

void QtPasteboard::clear() {
    writing_ = true;
    lastWritten_.clear();
    clipboard_->clear(QClipboard::Clipboard);
    writing_ = false;
    ++changeCount_;
}

bool QtPasteboard::setContent(const PasteboardContent& content) {
    auto* mime = new QMimeData;
    for (const auto& [format, bytes] : content.formats) {
        mime->setData(format, bytes);
    }
    writing_ = true;
    lastWritten_ = mime;
    clipboard_->setMimeData(mime, QClipboard::Clipboard); // takes ownership
    writing_ = false;
    ++changeCount_;
    // On X11 the clipboard answers with someone else's data when we could not become the owner.
    return holdsOurWrite();
}

PasteboardContent QtPasteboard::content() const {
    PasteboardContent content;
    const QMimeData* data = clipboard_->mimeData(QClipboard::Clipboard);
    if (!data) {
        return content;
    }
    QElapsedTimer timer;
    timer.start();
    const QStringList formats = data->formats();
    const qint64 listing = timer.elapsed();
    bool hasImageFormat = false;
    for (const QString& format : formats) {
        if (!isContentFormat(format)) {
            continue;
        }
        hasImageFormat = hasImageFormat || format.startsWith(QLatin1String("image/"));
        content.formats.emplace_back(format, data->data(format));
    }
    if (!hasImageFormat && formats.contains(QLatin1String("application/x-qt-image"))) {
        // An image put there by code in this process (setImageData): keep it as PNG.
        const QImage image = qvariant_cast<QImage>(data->imageData());
        QByteArray png;
        QBuffer buffer(&png);
        if (!image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG")) {
            content.formats.emplace_back(QStringLiteral("image/png"), png);
        }
    }
    if (formats.isEmpty() && listing >= slowOwnerMilliseconds) {
        qCWarning(lcPasteboard).noquote()
            << QStringLiteral("The clipboard owner did not answer within %1 ms; its content "
                              "cannot be saved")
                   .arg(listing);
    }
    return content;
}

std::optional<QString> QtPasteboard::text() const {
    const QMimeData* data = clipboard_->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText()) {
        return std::nullopt;
    }
    return data->text();
}

} // namespace pelto
