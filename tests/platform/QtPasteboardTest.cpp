/*
 * The tests write through QtPasteboard or straight to the application's clipboard, then read back
 * through QtPasteboard. Direct writes play the part of another program, which is how the change
 * count and the filtering of foreign formats are exercised. All of them share the one process-wide
 * clipboard, so the fixture clears it before each test.
 */
#include "platform/QtPasteboard.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

using pelto::PasteboardContent;
using pelto::QtPasteboard;

namespace {

// Encodes a small image in memory. The buffer writes into bytes without owning it, so bytes is
// declared first and outlives it.
QByteArray pngBytes() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class QtPasteboardTest : public ::testing::Test {
protected:
    // The pasteboard member is built before SetUp() runs, so it already exists when this clear
    // happens. Tests therefore compare change counts with a starting value and do not assume zero.
    void SetUp() override { QApplication::clipboard()->clear(); }
    QtPasteboard pasteboard{QApplication::clipboard()};
};

TEST_F(QtPasteboardTest, EveryFormatRoundTripsByteForByte) {
    struct Row {
        const char* name;
        PasteboardContent content;
    };
    const std::vector<Row> rows{
        {"plain text", PasteboardContent::fromText(QStringLiteral("héllo wörld"))},
        {"rich text",
         PasteboardContent{{{QStringLiteral("text/plain"), QByteArray("bold")},
                            {QStringLiteral("text/html"), QByteArray("<b>bold</b>")}}}},
        {"image", PasteboardContent{{{QStringLiteral("image/png"), pngBytes()}}}},
        {"file list",
         PasteboardContent{{{QStringLiteral("text/uri-list"), QByteArray("file:///tmp/a.txt\r\n")},
                            {QStringLiteral("x-special/gnome-copied-files"),
                             QByteArray("copy\nfile:///tmp/a.txt")}}}},
        {"password manager hint",
         PasteboardContent{{{QStringLiteral("text/plain"), QByteArray("s3cret")},
                            {QStringLiteral("x-kde-passwordManagerHint"), QByteArray("secret")}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(pasteboard.setContent(row.content));
        const PasteboardContent read = pasteboard.content();
        // Only the formats that were written are checked, so further formats the clipboard may
        // offer do not fail a row.
        for (const auto& [format, bytes] : row.content.formats) {
            EXPECT_TRUE(read.hasFormat(format)) << format.toStdString();
            EXPECT_EQ(read.data(format), bytes) << format.toStdString();
        }
    }
}

TEST_F(QtPasteboardTest, ChangeCountFollowsWritesNotReads) {
    const auto start = pasteboard.changeCount();
    pasteboard.setText(QStringLiteral("one"));
    // One write must raise the count by exactly one, although the clipboard also signals the
    // change back to the object that made it.
    EXPECT_EQ(pasteboard.changeCount(), start + 1) << "our own dataChanged is not counted twice";
    (void)pasteboard.content();
    (void)pasteboard.text();
    EXPECT_EQ(pasteboard.changeCount(), start + 1);
    pasteboard.clear();
    // Clearing counts as a write: one for the text and one for the clear make start + 2.
    EXPECT_EQ(pasteboard.changeCount(), start + 2);
    EXPECT_EQ(pasteboard.text(), std::nullopt);
    EXPECT_TRUE(pasteboard.content().isEmpty());
}

TEST_F(QtPasteboardTest, AWriteThatBypassesItCountsAsSomebodyElses) {
    pasteboard.setText(QStringLiteral("ours"));
    const auto afterOurs = pasteboard.changeCount();
    QApplication::clipboard()->setText(QStringLiteral("theirs"));
    // Only a rise is required here, not a rise by one as for the pasteboard's own writes.
    EXPECT_GT(pasteboard.changeCount(), afterOurs);
    EXPECT_EQ(pasteboard.text(), QStringLiteral("theirs"));
}

TEST_F(QtPasteboardTest, TransferTargetsAreNotContent) {
    auto* mime = new QMimeData;
    // TARGETS and TIMESTAMP are X11 selection bookkeeping. If they were kept as content, the size
    // check below would see three formats and not one.
    mime->setData(QStringLiteral("TARGETS"), QByteArray(8, '\1'));
    mime->setData(QStringLiteral("TIMESTAMP"), QByteArray(4, '\1'));
    mime->setData(QStringLiteral("text/plain"), QByteArray("kept"));
    // The clipboard takes ownership of the mime data, so the test must not delete it.
    QApplication::clipboard()->setMimeData(mime);
    const PasteboardContent read = pasteboard.content();
    ASSERT_EQ(read.formats.size(), 1u);
    EXPECT_EQ(read.text(), QStringLiteral("kept"));
}

TEST_F(QtPasteboardTest, AnInProcessImageIsKeptAsPng) {
    QImage image(5, 5, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // Qt holds an image set this way under its internal type application/x-qt-image, which must be
    // turned into real PNG bytes and not be listed itself.
    QApplication::clipboard()->setImage(image);
    const PasteboardContent read = pasteboard.content();
    ASSERT_TRUE(read.hasFormat(QStringLiteral("image/png")));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(read.data(QStringLiteral("image/png")), "PNG"));
    EXPECT_EQ(decoded.size(), image.size());
    // PNG is lossless, so the middle pixel of the 5 by 5 image must match the blue exactly.
    EXPECT_EQ(decoded.pixelColor(2, 2), QColor(Qt::blue));
    EXPECT_FALSE(read.hasFormat(QStringLiteral("application/x-qt-image")));
}

} // namespace
