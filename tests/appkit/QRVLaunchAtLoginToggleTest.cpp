/*
 * Exercises the switch that starts an app at login through desktop entry files, using real files
 * under a temporary directory. The switch writes, masks or removes an entry in the user folder,
 * and the state it reports takes both that folder and the system folder into account. setEnabled()
 * returns an error or nothing, so ASSERT_FALSE around it means success. Separate tests cover the
 * quoting of Exec values and the choice of folders from environment variables.
 */
#include "QRVLaunchAtLoginToggle.h"

#include "QRVDesktopEntry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A fresh user folder and one system folder under a temporary directory.
class Autostart : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() replaces the X characters in place, so it needs a writable array and not a
        // literal.
        char pattern[] = "/tmp/qrv-autostart-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        // Only the root exists at this point; the folders below it come from a test or from the
        // toggle itself.
        locations_.userFolder = root_ / "config home" / "autostart";
        locations_.systemFolders = {root_ / "xdg" / "autostart"};
    }
    void TearDown() override {
        std::error_code ignored;
        // One test takes the write permission away, and remove_all() could not empty the folder
        // without it. Errors are ignored because the folder may never have been created.
        fs::permissions(root_ / "config home" / "autostart", fs::perms::owner_all,
                        fs::perm_options::add, ignored);
        fs::remove_all(root_, ignored);
    }

    // Each call gives a new toggle over the same folders, so a test can check what is on disk and
    // not what an object remembers.
    QRVLaunchAtLoginToggle toggle(std::string program = "/opt/pelto/bin/pelto-desktop") const {
        return QRVLaunchAtLoginToggle(
            {"pelto.desktop", "Pelto", "Fake data", "pelto", {std::move(program), "--autostart"}},
            locations_);
    }
    static void write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    // A missing file reads as empty text.
    static std::string read(const fs::path& path) {
        std::ifstream file(path);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    fs::path userEntry() const { return locations_.userFolder / "pelto.desktop"; }
    fs::path systemEntry() const { return locations_.systemFolders[0] / "pelto.desktop"; }

    fs::path root_;
    QRVAutostartLocations locations_;
};

} // namespace

TEST(DesktopEntryExec, ArgumentsRoundTrip) {
    const std::vector<std::vector<std::string>> table = {
        {"/usr/bin/pelto", "--autostart"},
        {"/home/a b/100% pelto/pelto", "--autostart"},
        {"/tmp/quote\"back\\slash$dollar`tick", "x"},
        {"/tmp/new\nline\ttab", "semi;colon", "hash#", "amp&", "tilde~", "star*"},
        {" leading space", ""},
    };
    for (const auto& arguments : table) {
        SCOPED_TRACE(arguments[0]);
        const std::string exec = QRVDesktopEntry::execValue(arguments);
        // An entry file holds one key per line, so a line break in an argument has to be escaped.
        EXPECT_EQ(exec.find('\n'), std::string::npos);
        EXPECT_EQ(QRVDesktopEntry::execArguments(exec), arguments) << exec;
    }
    EXPECT_EQ(QRVDesktopEntry::execValue({"/home/a b/100% pelto/pelto", "--autostart"}),
              "\"/home/a b/100%% pelto/pelto\" --autostart");
    // One backslash becomes four: doubled for the quoted argument, then doubled again for the
    // string escapes of the entry file.
    EXPECT_EQ(QRVDesktopEntry::execValue({"/tmp/back\\slash"}), "\"/tmp/back\\\\\\\\slash\"");
    // A field code such as %U is a placeholder for what a launcher passes in, so it is dropped
    // from the arguments.
    EXPECT_EQ(QRVDesktopEntry::execArguments("pelto %U --x"),
              (std::vector<std::string>{"pelto", "--x"}));
}

TEST_F(Autostart, EnableWritesAnEntryWhoseExecRoundTrips) {
    auto login = toggle("/opt/my apps/100% pelto/pelto-desktop");
    EXPECT_FALSE(login.isEnabled());
    ASSERT_FALSE(login.setEnabled(true));
    EXPECT_TRUE(login.isEnabled());
    const auto entry = QRVDesktopEntry::parse(read(userEntry()));
    EXPECT_EQ(entry.value("Type"), "Application");
    EXPECT_EQ(QRVDesktopEntry::execArguments(entry.value("Exec").value_or("")),
              (std::vector<std::string>{"/opt/my apps/100% pelto/pelto-desktop", "--autostart"}));
    // No temporary file left beside it.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(locations_.userFolder), fs::directory_iterator()), 1);

    ASSERT_FALSE(login.setEnabled(false));
    EXPECT_FALSE(login.isEnabled());
    // With no system entry to mask, switching off deletes the user's file.
    EXPECT_FALSE(fs::exists(userEntry()));
    EXPECT_FALSE(login.setEnabled(false)) << "switching off twice is fine";
}

TEST_F(Autostart, EntriesThatSayOffReadAsOff) {
    // Either key can switch an entry off, but Hidden counts only in the main group: under
    // "[Desktop Action x]" it leaves the entry on.
    const struct {
        const char* name;
        const char* text;
        bool enabled;
    } table[] = {
        {"plain entry", "[Desktop Entry]\nType=Application\nExec=pelto\n", true},
        {"Hidden=true", "[Desktop Entry]\nExec=pelto\nHidden=true\n", false},
        {"Hidden = true with spaces", "[Desktop Entry]\nExec=pelto\nHidden = true\n", false},
        {"GNOME switch off", "[Desktop Entry]\nExec=pelto\nX-GNOME-Autostart-enabled=false\n",
         false},
        {"GNOME switch on", "[Desktop Entry]\nExec=pelto\nX-GNOME-Autostart-enabled=true\n", true},
        {"Hidden in another group",
         "[Desktop Entry]\nExec=pelto\n[Desktop Action x]\nHidden=true\n", true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        write(userEntry(), row.text);
        EXPECT_EQ(toggle().isEnabled(), row.enabled);
    }
}

TEST_F(Autostart, SystemEntryIsOverriddenWhenSwitchedOff) {
    write(systemEntry(), "[Desktop Entry]\nType=Application\nExec=/usr/bin/pelto\n");
    auto login = toggle();
    EXPECT_TRUE(login.isEnabled()) << "the system entry starts it";
    ASSERT_FALSE(login.setEnabled(false));
    EXPECT_FALSE(login.isEnabled());
    // Deleting the user's file would bring the system entry back into force, so a user entry of
    // the same name with Hidden=true masks it.
    EXPECT_EQ(QRVDesktopEntry::parse(read(userEntry())).boolean("Hidden"), true);
    EXPECT_TRUE(fs::exists(systemEntry())) << "the system's entry is never touched";
    ASSERT_FALSE(login.setEnabled(true));
    EXPECT_TRUE(login.isEnabled());
}

TEST_F(Autostart, ReadOnlyFolderFailsAndKeepsTheRealState) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    fs::create_directories(locations_.userFolder);
    // Reading and entering the folder still work, so what fails is creating the entry.
    fs::permissions(locations_.userFolder, fs::perms::owner_read | fs::perms::owner_exec);
    auto login = toggle();
    const auto error = login.setEnabled(true);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description(), "Permission denied");
    EXPECT_FALSE(login.isEnabled());
}

TEST_F(Autostart, BlockedFolderFailsForRootToo) {
    // A plain file takes the user folder's path, so no entry can be created below it, whatever the
    // rights of the user.
    write(locations_.userFolder, "a file where the folder belongs");
    auto login = toggle();
    const auto error = login.setEnabled(true);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, LaunchAtLoginError::Kind::underlying);
    EXPECT_EQ(error->description().find('/'), std::string::npos) << "no path in the message";
    EXPECT_FALSE(login.isEnabled());
}

TEST(AutostartLocations, FromEnvironment) {
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    ::setenv("XDG_CONFIG_DIRS", "/etc/a:relative:/etc/b", 1);
    // Relative entries are skipped: of the three listed, only /etc/a and /etc/b remain.
    auto locations = QRVAutostartLocations::fromEnvironment();
    EXPECT_EQ(locations.userFolder, "/cfg/autostart");
    EXPECT_EQ(locations.systemFolders,
              (std::vector<fs::path>{"/etc/a/autostart", "/etc/b/autostart"}));
    ::unsetenv("XDG_CONFIG_DIRS");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    ::setenv("HOME", "/home/u", 1);
    // A relative XDG_CONFIG_HOME is passed over in favour of HOME, and without XDG_CONFIG_DIRS the
    // default /etc/xdg is used.
    locations = QRVAutostartLocations::fromEnvironment();
    EXPECT_EQ(locations.userFolder, "/home/u/.config/autostart");
    EXPECT_EQ(locations.systemFolders, (std::vector<fs::path>{"/etc/xdg/autostart"}));
}
