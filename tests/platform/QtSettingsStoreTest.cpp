/*
 * Settings are written to INI files in temporary folders and read back, so the user's own file is
 * not touched. The last test is about logging: it sends messages through a Qt category and looks
 * at what the capture received.
 */
#include "platform/QtSettingsStore.h"

#include "platform/SystemLog.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using pelto::QtSettingsStore;

namespace {

TEST(QtSettingsStore, LivesUnderTheXdgConfigFolder) {
    // The expected path is built from the environment, so XDG_CONFIG_HOME has to be set when this
    // runs.
    EXPECT_EQ(QtSettingsStore::defaultPath(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Pelto/Pelto.ini"));
}

TEST(QtSettingsStore, WritesReadsAndRemovesTexts) {
    QTemporaryDir folder;
    // The test does not make the Pelto subfolder, so the store has to cope with a folder that is
    // not there yet.
    const QString path = folder.filePath(QStringLiteral("Pelto/Pelto.ini"));
    {
        // The inner scope destroys this store before a second one opens the same path, so the
        // values must outlive the object that wrote them.
        QtSettingsStore store(path);
        EXPECT_EQ(store.string("generationLocale"), std::nullopt);
        store.setString("generationLocale", "de-DE");
        store.setString("paletteShortcut", "Meta+Shift+M");
        store.setString("empty", "");
    }
    QtSettingsStore reopened(path);
    EXPECT_EQ(reopened.string("generationLocale"), "de-DE");
    EXPECT_EQ(reopened.string("paletteShortcut"), "Meta+Shift+M");
    // An empty text is a stored value and reads back as "", unlike a missing key, which gives
    // nullopt.
    EXPECT_EQ(reopened.string("empty"), "");
    reopened.remove("generationLocale");
    EXPECT_EQ(reopened.string("generationLocale"), std::nullopt);
}

TEST(QtSettingsStore, AHandWrittenListReadsAsOneText) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Pelto.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Qt's INI format takes unquoted commas as list separators, so the three names must be joined
    // again to come back as one text.
    file.write("[General]\nterminalWindowClasses=kitty, foot,Alacritty\n");
    file.close();
    QtSettingsStore store(path);
    const auto value = store.string("terminalWindowClasses");
    ASSERT_TRUE(value);
    EXPECT_EQ(QString::fromStdString(*value).split(QLatin1Char(',')).size(), 3);
}

Q_LOGGING_CATEGORY(lcTestHotkey, "pelto.hotkey")

TEST(SystemLog, QtCategoriesBecomeLogCategories) {
    LogCapture capture;
    qCInfo(lcTestHotkey) << "pressed";
    qCWarning(lcTestHotkey).noquote() << "held";
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0].level, pelto::LogLevel::info);
    // The "pelto." prefix of the Qt category is dropped.
    EXPECT_EQ(capture.lines()[0].category, "hotkey");
    EXPECT_EQ(capture.lines()[0].message, "pressed");
    EXPECT_EQ(capture.lines()[1].level, pelto::LogLevel::warning);
}

} // namespace
