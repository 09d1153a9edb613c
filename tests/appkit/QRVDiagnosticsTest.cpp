/*
 * Checks the texts behind a support request: the diagnostic block to copy, the mail subject and
 * body, the mailto link, and the system name read from an os-release file. Most of it is fed by
 * two fixtures, one richly filled and one sparse, and an absent value must leave no line behind.
 * Copied text keeps line breaks inside values, while mail text has them flattened. Labels, order
 * and final newlines are all part of what is compared.
 */
#include "QRVDiagnosticInfoBuilder.h"
#include "QRVOperatingSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

QRVAppDiagnostics fullDiagnostics() {
    QRVAppDiagnostics d;
    d.productSlug = "pelto";
    d.productDisplayName = "Pelto";
    d.bundleIdentifier = "works.qrv.Pelto";
    d.appVersion = "0.1.0";
    d.buildNumber = "7";
    // Filled by position; the last member is a list of name and value pairs, printed as indented
    // lines below "Direct typing".
    d.runtime = {"Debian GNU/Linux 12 (bookworm), Linux 6.1.0",
                 "x86_64",
                 "6.4.2",
                 "X11, GNOME",
                 "available",
                 "available",
                 {{"Shortcut", "X11 key grab"}, {"Typing", "XTEST"}}};
    d.updateSummary = "Up to date";
    d.appcastURL = "https://downloads.qrv.works/pelto/appcast.xml";
    return d;
}

// Version, build number, appcast address and the remaining runtime values stay unset, so their
// lines must vanish.
QRVAppDiagnostics minimalDiagnostics() {
    QRVAppDiagnostics d;
    d.productSlug = "pelto";
    d.productDisplayName = "Pelto";
    d.bundleIdentifier = "works.qrv.Pelto";
    d.runtime.operatingSystem = "Linux";
    d.runtime.architecture = "arm64";
    d.updateSummary = ""; // empty counts as absent
    return d;
}

} // namespace

TEST(DiagnosticText, CopyTextFullAndMinimal) {
    // The last line carries no newline, whether it is the appcast or, in the sparse case, the
    // architecture.
    EXPECT_EQ(QRVDiagnosticInfoBuilder::copyText(fullDiagnostics()),
              "App: Pelto\n"
              "Product Slug: pelto\n"
              "Bundle ID: works.qrv.Pelto\n"
              "Version: 0.1.0\n"
              "Build: 7\n"
              "OS: Debian GNU/Linux 12 (bookworm), Linux 6.1.0\n"
              "Architecture: x86_64\n"
              "Qt: 6.4.2\n"
              "Session: X11, GNOME\n"
              "Tray: available\n"
              "Direct typing: available\n"
              "  Shortcut: X11 key grab\n"
              "  Typing: XTEST\n"
              "Updates: Up to date\n"
              "Appcast: https://downloads.qrv.works/pelto/appcast.xml");
    EXPECT_EQ(QRVDiagnosticInfoBuilder::copyText(minimalDiagnostics()),
              "App: Pelto\n"
              "Product Slug: pelto\n"
              "Bundle ID: works.qrv.Pelto\n"
              "OS: Linux\n"
              "Architecture: arm64");
}

TEST(DiagnosticText, LineBreaksAreKeptWhenCopiedAndFlattenedInMail) {
    auto d = minimalDiagnostics();
    d.productDisplayName = "Pel\nto\r\n";
    d.appVersion = " 1.0\v";
    // 16 bytes reach just past the name: five for "App: ", eight for "Pel\nto\r\n", the newline
    // that ends the line, and "Pr".
    EXPECT_EQ(QRVDiagnosticInfoBuilder::copyText(d).substr(0, 16), "App: Pel\nto\r\n\nPr");
    // Breaks turn into spaces and the ends are trimmed, so "Pel\nto\r\n" gives "Pel to". The three
    // bytes after the version are an em dash in UTF-8.
    EXPECT_EQ(QRVDiagnosticInfoBuilder::mailSubject(d), "Pel to 1.0 \xE2\x80\x94 ");
    EXPECT_EQ(QRVDiagnosticInfoBuilder::mailBody(d).substr(0, 14), "App: Pel to\nPr");
}

TEST(DiagnosticText, SingleLine) {
    // The first input states its length, 14, because it contains a NUL. Its two-byte break C2 85
    // becomes one space, not two.
    const struct {
        const char* name;
        std::string input;
        std::string expected;
    } table[] = {
        {"every break becomes a space", std::string("a\0b\nc\vd\fe\rf\xC2\x85g", 14),
         "a b c d e f g"},
        {"trimmed at both ends", " \n a b \t\n", "a b"},
        {"line separator is not a break here", "a\xE2\x80\xA8z", "a\xE2\x80\xA8z"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(QRVDiagnosticInfoBuilder::singleLine(row.input), row.expected);
    }
}

TEST(SupportMail, SubjectBodyAndExactLink) {
    const auto d = fullDiagnostics();
    EXPECT_EQ(QRVDiagnosticInfoBuilder::mailSubject(d), "Pelto 0.1.0 \xE2\x80\x94 ");
    auto unversioned = d;
    unversioned.appVersion = "";
    EXPECT_EQ(QRVDiagnosticInfoBuilder::mailSubject(unversioned), "Pelto \xE2\x80\x94 ");

    // Unlike the copied text, the body says "Product slug" with a small s and ends with a heading
    // for the user to write under.
    EXPECT_EQ(QRVDiagnosticInfoBuilder::mailBody(d),
              "App: Pelto\n"
              "Product slug: pelto\n"
              "Bundle ID: works.qrv.Pelto\n"
              "Version: 0.1.0\n"
              "Build: 7\n"
              "OS: Debian GNU/Linux 12 (bookworm), Linux 6.1.0\n"
              "Architecture: x86_64\n"
              "Qt: 6.4.2\n"
              "Session: X11, GNOME\n"
              "Tray: available\n"
              "Direct typing: available\n"
              "  Shortcut: X11 key grab\n"
              "  Typing: XTEST\n"
              "Updates: Up to date\n"
              "Appcast: https://downloads.qrv.works/pelto/appcast.xml\n"
              "\n"
              "What happened:\n");

    // Each newline of the body becomes %0A, and the dash in the subject becomes three escapes, one
    // for each UTF-8 byte.
    EXPECT_EQ(QRVDiagnosticInfoBuilder::mailLink("support@qrv.works", minimalDiagnostics()),
              "mailto:support@qrv.works"
              "?subject=Pelto%20%E2%80%94%20"
              "&body=App%3A%20Pelto%0AProduct%20slug%3A%20pelto%0ABundle%20ID%3A%20works.qrv.Pelto"
              "%0AOS%3A%20Linux%0AArchitecture%3A%20arm64%0A%0AWhat%20happened%3A%0A");
    EXPECT_EQ(QRVDiagnosticInfoBuilder::mailLink("support@qrv.works", std::nullopt),
              "mailto:support@qrv.works");
    // Characters that would change the link are escaped in the address as well.
    EXPECT_EQ(QRVDiagnosticInfoBuilder::mailLink("a?b&c%d@qrv.works", std::nullopt),
              "mailto:a%3Fb%26c%25d@qrv.works");
}

TEST(SupportMail, PercentEncodingKeepsOnlyUnreserved) {
    EXPECT_EQ(QRVDiagnosticInfoBuilder::percentEncoded("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(QRVDiagnosticInfoBuilder::percentEncoded(" !#$&'()*+,/:;=?@[]%"),
              "%20%21%23%24%26%27%28%29%2A%2B%2C%2F%3A%3B%3D%3F%40%5B%5D%25");
    // Encoding goes byte by byte: the first letter has two UTF-8 bytes and gives %C3%84, the last
    // character has four and gives four escapes.
    EXPECT_EQ(QRVDiagnosticInfoBuilder::percentEncoded("Ä\xE2\x80\x94\xF0\x9F\x98\x80"),
              "%C3%84%E2%80%94%F0%9F%98%80");
}

TEST(OperatingSystem, PrettyNameFromOsRelease) {
    // The key has to begin its line, or X_PRETTY_NAME would match. Surrounding quotes go, escaped
    // quotes inside them lose the backslash, and a carriage return at the end of the line is
    // dropped. A missing key gives empty text.
    const struct {
        const char* name;
        const char* text;
        const char* expected;
    } table[] = {
        {"double quotes", "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"single quotes", "PRETTY_NAME='Fedora Linux 39'", "Fedora Linux 39"},
        {"bare word", "PRETTY_NAME=Arch\n", "Arch"},
        {"escaped quote", "PRETTY_NAME=\"A \\\"B\\\"\"\r\n", "A \"B\""},
        {"missing", "NAME=Debian\n", ""},
        {"not at line start", "X_PRETTY_NAME=no\n", ""},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(QRVOperatingSystem::prettyName(row.text), row.expected);
    }
}

TEST(OperatingSystem, DescribeNamesDistributionAndKernel) {
    const auto path = std::filesystem::temp_directory_path() / "qrv-os-release-test";
    std::ofstream(path) << "PRETTY_NAME=\"Testix 1\"\n";
    const std::string text = QRVOperatingSystem::describe(path);
    std::filesystem::remove(path);
    // Only the start is compared, because what follows "Linux " depends on the machine.
    EXPECT_TRUE(text.starts_with("Testix 1, Linux ")) << text;
}
