/*
 * Pins down the text the shortcut binders exchange with each desktop: sway configuration lines,
 * GVariant strings for gsettings, and the instructions shown to the user. One DesktopBinding from
 * a helper runs through all of it, either into static functions that touch no desktop or through
 * bind(), whose callback answer is turned into a return value. The last fixture drives the real
 * gsettings tool, and there the settings store is the shared state: a binder writes to it and
 * separate processes read it back.
 */
#include "platform/portal/GnomeShortcutBinder.h"
#include "platform/portal/ManualShortcutBinder.h"
#include "platform/portal/SwayShortcutBinder.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pelto;

namespace {

// The same chord comes out under three names below: Meta here, Mod4 in a sway line, Super in
// instructions and in GNOME's accelerator. Tests vary the program alone, because quoting depends
// on its path.
DesktopBinding paletteBinding(QString program = QStringLiteral("/usr/bin/pelto")) {
    return {QStringLiteral("palette"),
            QStringLiteral("Pelto palette"),
            *KeyChord::fromPortableText(QStringLiteral("Meta+Shift+M")),
            std::move(program),
            {QStringLiteral("palette")}};
}

// Runs bind() and waits for its answer.
std::optional<QString> bindNow(ShortcutBinder& binder, const DesktopBinding& binding) {
    QEventLoop loop;
    // Preset so that a timeout can't pass for success, which is an empty optional.
    std::optional<QString> error = QStringLiteral("no answer");
    binder.bind(binding, [&](std::optional<QString> result) {
        error = std::move(result);
        loop.quit();
    });
    // Ends the wait after 20 seconds if no answer comes; the preset text is then returned and the
    // comparison fails.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return error;
}

TEST(SwayShortcutBinder, BindsymLinesQuoteThePathAndRefuseWhatSwayWouldSplit) {
    struct Row {
        QString program;
        // Empty means the path is refused and no line is produced.
        std::optional<QString> line;
    };
    // A space needs two layers of quotes: the double ones are for sway's parser, the single ones
    // reach the shell that exec starts. Sway separates commands at ';' and ',', and a single quote
    // would end the shell's quoting, so those three paths get no line.
    const std::vector<Row> rows{
        {QStringLiteral("/usr/bin/pelto"),
         QStringLiteral("bindsym Shift+Mod4+m exec /usr/bin/pelto palette")},
        {QStringLiteral("/opt/my apps/pelto"),
         QStringLiteral("bindsym Shift+Mod4+m exec \"'/opt/my apps/pelto'\" palette")},
        {QStringLiteral("/opt/a;b/pelto"), std::nullopt},
        {QStringLiteral("/opt/a,b/pelto"), std::nullopt},
        {QStringLiteral("/opt/it's/pelto"), std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SwayShortcutBinder::bindsymCommand(paletteBinding(row.program)), row.line)
            << row.program.toStdString();
    }
}

TEST(SwayShortcutBinder, FindsPeltoBindingsInTheConfiguration) {
    // The check receives the arguments but no chord, so a binding on any key counts; hence $mod,
    // Mod4+p and a bindcode all match. The program is matched by its file name:
    // /opt/pelto/bin/pelto is accepted, while notpelto shows that comparing endings would not be
    // enough.
    const QStringList palette{QStringLiteral("palette")};
    const struct {
        const char* name;
        const char* configuration;
        bool binds;
    } cases[] = {
        {"installed", "set $mod Mod4\nbindsym $mod+Shift+m exec pelto palette\n", true},
        {"a path, spaces collapsed", "  bindsym   Mod4+p exec  /opt/pelto/bin/pelto   palette",
         true},
        {"quoted path", "bindsym Mod4+p exec \"'/opt/my apps/pelto'\" palette", true},
        {"with exec's option", "bindcode 133 exec --no-startup-id pelto palette", true},
        {"another command", "bindsym Mod4+p exec pelto open batch", false},
        {"another program", "bindsym Mod4+p exec notpelto palette", false},
        {"commented out", "# bindsym Mod4+p exec pelto palette", false},
        {"not a binding", "exec pelto palette", false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(SwayShortcutBinder::bindsPelto(QString::fromUtf8(entry.configuration), palette),
                  entry.binds);
    }
}

TEST(SwayShortcutBinder, OutsideSwayTheFactorySaysWhy) {
    // An empty environment, not the process's own, so the result is the same when the tests run
    // inside sway.
    const auto binder = SwayShortcutBinder::create(QProcessEnvironment());
    ASSERT_FALSE(binder);
    EXPECT_EQ(binder.error(), "This is not a sway session (SWAYSOCK is not set).");
}

TEST(ShortcutBinder, InstructionsGiveTheChordAndTheCommand) {
    QProcessEnvironment sway;
    sway.insert(QStringLiteral("SWAYSOCK"), QStringLiteral("/run/user/1000/sway-ipc.sock"));
    // Creation needs SWAYSOCK in the environment passed in; the test starts no sway for it.
    const auto swayBinder = SwayShortcutBinder::create(sway);
    ASSERT_TRUE(swayBinder) << swayBinder.error();
    EXPECT_EQ((*swayBinder)->instructions(paletteBinding()),
              QStringLiteral("To keep Super+Shift+M after sway restarts, add this line to "
                             "~/.config/sway/config:\n"
                             "bindsym Shift+Mod4+m exec /usr/bin/pelto palette"));
    ManualShortcutBinder manual;
    EXPECT_FALSE(manual.canBind());
    EXPECT_EQ(manual.instructions(paletteBinding(QStringLiteral("/opt/my apps/pelto"))),
              QStringLiteral("In your desktop's keyboard settings, bind Super+Shift+M to the "
                             "command: '/opt/my apps/pelto' palette"));
    // A binder that can't bind still answers bind(): its error is the instruction text, so the
    // caller has something to show.
    EXPECT_EQ(bindNow(manual, paletteBinding()), manual.instructions(paletteBinding()));
}

TEST(GnomeShortcutBinder, ReadsGVariantStringArrays) {
    struct Row {
        const char* text;
        std::optional<QStringList> strings;
    };
    // Both spellings of an empty array give an empty list, while text that isn't a well-formed
    // array gives no list. The two must stay distinct: a caller that took unreadable text for an
    // empty list and wrote it back would drop the user's entries. GVariant prints a string in
    // double quotes when it holds a single one, so both kinds must be read.
    const std::vector<Row> rows{
        {"@as []", QStringList()},
        {"[]", QStringList()},
        {"['/a/custom0/', '/a/custom1/']", QStringList{"/a/custom0/", "/a/custom1/"}},
        {"[\"it's\", 'say \\'hi\\'']", QStringList{"it's", "say 'hi'"}},
        {"['unterminated]", std::nullopt},
        {"'not an array'", std::nullopt},
        {"['a' 'b']", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GnomeShortcutBinder::parseStringArray(QString::fromLatin1(row.text)), row.strings)
            << row.text;
    }
    // The opposite direction: quote and backslash each gain a backslash inside single quotes.
    EXPECT_EQ(GnomeShortcutBinder::variantText(QStringLiteral("it's a \\ test")),
              QStringLiteral("'it\\'s a \\\\ test'"));
}

// Against the real gsettings, writing to a key file in the test's own configuration folder.
class GnomeShortcutBinderSettings : public ::testing::Test {
protected:
    // The variable must be set before any gsettings process starts, since children inherit it. A
    // fatal failure here makes GoogleTest skip the test body, which may therefore dereference
    // binder_ unchecked.
    void SetUp() override {
        qputenv("GSETTINGS_BACKEND", "keyfile");
        binder_ = GnomeShortcutBinder::create();
        if (!binder_) {
            FAIL() << binder_.error();
        }
    }
    void TearDown() override { qunsetenv("GSETTINGS_BACKEND"); }

    // Returns what gsettings prints, without the final newline. Values stay in GVariant notation,
    // so the expectations below include its quotes.
    static QString gsettings(const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("gsettings"), arguments);
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // Holds an error until SetUp() replaces it with a binder.
    Expected<std::unique_ptr<GnomeShortcutBinder>, std::string> binder_ = unexpected(std::string());
};

TEST_F(GnomeShortcutBinderSettings, AddsItsEntryBesideTheUsersOwnOnce) {
    const QString list = QString::fromLatin1(GnomeShortcutBinder::listSchema);
    const QString users = QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/"
                                         "custom-keybindings/custom0/");
    // The user's entry is in place first, so that overwriting the list or reusing custom0 would
    // show.
    gsettings({QStringLiteral("set"), list, QStringLiteral("custom-keybindings"),
               QStringLiteral("['%1']").arg(users)});
    // The entry schema has no fixed path, so gsettings takes it as schema:path.
    const QString usersEntry = QString::fromLatin1(GnomeShortcutBinder::entrySchema) + ':' + users;
    gsettings({QStringLiteral("set"), usersEntry, QStringLiteral("binding"),
               QStringLiteral("'<Super>t'")});

    const DesktopBinding binding = paletteBinding(QStringLiteral("/opt/my apps/pelto"));
    EXPECT_EQ((*binder_)->bindsPelto(binding), false);
    EXPECT_EQ(bindNow(**binder_, binding), std::nullopt);
    EXPECT_EQ((*binder_)->bindsPelto(binding), true) << "where doctor looks for it";
    // A second entry would appear in the list read below.
    EXPECT_EQ(bindNow(**binder_, binding), std::nullopt) << "binding again changes nothing";

    const QString ours = GnomeShortcutBinder::entryPath(binding);
    // The new path is appended, after the user's.
    EXPECT_EQ(gsettings({QStringLiteral("get"), list, QStringLiteral("custom-keybindings")}),
              QStringLiteral("['%1', '%2']").arg(users, ours));
    const QString entry = QString::fromLatin1(GnomeShortcutBinder::entrySchema) + ':' + ours;
    EXPECT_EQ(gsettings({QStringLiteral("get"), entry, QStringLiteral("name")}),
              QStringLiteral("'Pelto palette'"));
    // The outer double quotes are GVariant's, chosen because the value holds single quotes; the
    // stored command is '/opt/my apps/pelto' palette.
    EXPECT_EQ(gsettings({QStringLiteral("get"), entry, QStringLiteral("command")}),
              QStringLiteral("\"'/opt/my apps/pelto' palette\""));
    EXPECT_EQ(gsettings({QStringLiteral("get"), entry, QStringLiteral("binding")}),
              QStringLiteral("'<Shift><Super>m'"));
    EXPECT_EQ(gsettings({QStringLiteral("get"), usersEntry, QStringLiteral("binding")}),
              QStringLiteral("'<Super>t'"));
}

} // namespace
