// Runs the built `pelto` binary the way scripts use it.
#include "batch/BatchOutput.h"
#include "batch/BatchRecipe.h"
#include "batch/LocalBatchRecipeStore.h"
#include "batch/SourceExample.h"
#include "engine/BuiltInMockProviderLoader.h"
#include "engine/RegistryLoader.h"
#include "engine/Text.h"
#include "intake/ClipboardParser.h"
#include "intake/FieldMapping.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace pelto;

namespace {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// A throw-away home for the registry and settings the binary reads.
class Home {
public:
    Home() {
        std::random_device random;
        root_ = std::filesystem::temp_directory_path() /
                ("pelto-cli-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(root_ / "data");
        std::filesystem::create_directories(root_ / "config");
    }
    ~Home() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::filesystem::path path(const std::string& name) const { return root_ / name; }
    void write(const std::string& name, const std::string& content) const {
        std::filesystem::create_directories((root_ / name).parent_path());
        std::ofstream(root_ / name, std::ios::binary) << content;
    }
    std::vector<std::string> environment() const {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (!entry.starts_with("XDG_DATA_HOME=") && !entry.starts_with("XDG_CONFIG_HOME=")) {
                env.push_back(entry);
            }
        }
        env.push_back("XDG_DATA_HOME=" + (root_ / "data").string());
        env.push_back("XDG_CONFIG_HOME=" + (root_ / "config").string());
        return env;
    }

private:
    std::filesystem::path root_;
};

Result run(const Home& home, const std::vector<std::string>& arguments,
           const std::string& input = {}) {
    // A child that exits without reading its input must not end this test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
        posix_spawn_file_actions_addclose(&actions, fd);
    }
    std::vector<std::string> argv{PELTO_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> args;
    for (auto& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    auto envStrings = home.environment();
    std::vector<char*> env;
    for (auto& e : envStrings) {
        env.push_back(e.data());
    }
    env.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn(&pid, PELTO_BINARY, &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    Result result;
    std::size_t written = 0;
    if (input.empty()) {
        close(in[1]);
        in[1] = -1;
    }
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    bool outOpen = true, errOpen = true;
    char buffer[65536];
    while (outOpen || errOpen) {
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
        poll(fds, in[1] >= 0 ? 3 : 2, -1);
        for (int i = 0; i < 2; ++i) {
            if (fds[i].revents != 0) {
                const ssize_t got = read(fds[i].fd, buffer, sizeof(buffer));
                if (got <= 0) {
                    (i == 0 ? outOpen : errOpen) = false;
                    fds[i].fd = -1;
                } else {
                    (i == 0 ? result.out : result.err)
                        .append(buffer, static_cast<std::size_t>(got));
                }
            }
        }
        if (!outOpen) {
            out[0] = -1;
        }
        if (!errOpen) {
            err[0] = -1;
        }
        if (in[1] >= 0 && fds[2].revents != 0) {
            const ssize_t put = write(in[1], input.data() + written, input.size() - written);
            if (put > 0) {
                written += static_cast<std::size_t>(put);
            }
            if (put < 0 || written == input.size()) {
                close(in[1]);
                in[1] = -1;
            }
        }
    }
    if (in[1] >= 0) {
        close(in[1]);
    }
    close(out[0] >= 0 ? out[0] : -1);
    close(err[0] >= 0 ? err[0] : -1);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string out;     // expected standard output (exact), unless empty
    std::string errPart; // a part of standard error, unless empty
};

} // namespace

TEST(CommandLine, GenPrintsWorkedValues) {
    const Home home;
    const Case table[] = {
        {"integer", {"gen", "integer", "--seed", "42"}, 0, "759\n", ""},
        {"integer at row 3 field 1",
         {"gen", "integer", "--seed", "42", "--row", "3", "--field", "1"},
         0,
         "749\n",
         ""},
        {"attached values",
         {"gen", "integer", "--seed=42", "--row=3", "--field=1"},
         0,
         "749\n",
         ""},
        {"uuid", {"gen", "uuid", "--seed", "42"}, 0, "106F57AD-2BBF-4811-9308-3CDF632A40BC\n", ""},
        {"display name, any case", {"gen", "FULL NAME", "--seed", "42"}, 0, "Mia Stone\n", ""},
        {"Turkish name",
         {"gen", "fullName", "--seed", "42", "--locale", "tr-TR"},
         0,
         "Mert Yılmaz\n",
         ""},
        {"phone en-US", {"gen", "phoneNumber", "--seed", "42"}, 0, "+1 (427) 929-6199\n", ""},
        {"phone tr-TR",
         {"gen", "Phone Number", "--seed", "42", "--locale", "tr-TR"},
         0,
         "+90 540 269 14 79\n",
         ""},
        {"phone de-DE",
         {"gen", "phoneNumber", "--seed", "42", "--locale", "de-DE"},
         0,
         "+49 169 6729199\n",
         ""},
        {"postal", {"gen", "postalCode", "--seed", "42", "--locale", "tr-TR"}, 0, "68918\n", ""},
        {"iban",
         {"gen", "iban", "--seed", "42", "--locale", "tr-TR"},
         0,
         "TR318260712132596906113564\n",
         ""},
        {"built-in UUID",
         {"gen", "10000000-0000-4000-8000-00000000000c", "--seed", "42"},
         0,
         "759\n",
         ""},
        {"dateISO", {"gen", "dateISO", "--seed", "42"}, 0, "2021-05-02\n", ""},
        {"price and boolean", {"gen", "price", "--seed", "42"}, 0, "144.66\n", ""},
        {"several values",
         {"gen", "integer", "--seed", "42", "-n", "2", "--row", "2", "--field", "1"},
         0,
         "",
         ""},
        {"no values", {"gen", "email", "-n", "0"}, 0, "", ""},
        {"unknown provider",
         {"gen", "emial"},
         2,
         "",
         "pelto: unknown provider \"emial\" (did you mean \"Email\"?)"},
        {"unknown provider with matches",
         {"gen", "name"},
         2,
         "",
         "did you mean \"First Name\", \"Full Name\" or \"Last Name\"?"},
        {"unknown locale",
         {"gen", "email", "--locale", "fr-FR"},
         2,
         "",
         "unknown locale \"fr-FR\""},
        {"bad count",
         {"gen", "email", "-n", "-1"},
         2,
         "",
         "-n expects a whole number of 0 or more"},
        {"seed beyond 64 bits",
         {"gen", "email", "--seed", "18446744073709551616"},
         2,
         "",
         "--seed expects"},
        {"missing provider", {"gen"}, 2, "", "gen needs a provider"},
        {"index overflow",
         {"gen", "integer", "-n", "2", "--row", "9223372036854775807"},
         2,
         "",
         "largest record index"},
        {"unknown command", {"generate"}, 2, "", "unknown command \"generate\""},
        {"unknown option", {"gen", "email", "--colour"}, 2, "", "unknown option --colour for gen"},
    };
    for (const auto& row : table) {
        const auto result = run(home, row.arguments);
        EXPECT_EQ(result.status, row.status) << row.name << "\n" << result.err;
        if (!row.out.empty()) {
            EXPECT_EQ(result.out, row.out) << row.name;
        }
        if (!row.errPart.empty()) {
            EXPECT_NE(result.err.find(row.errPart), std::string::npos) << row.name << "\n"
                                                                       << result.err;
        }
    }
    // Value i uses record R+i: the second value of rows 2.. is the value of row 3.
    EXPECT_EQ(
        run(home, {"gen", "integer", "--seed", "42", "-n", "2", "--row", "2", "--field", "1"})
            .out.substr(run(home, {"gen", "integer", "--seed", "42", "--row", "2", "--field", "1"})
                            .out.size()),
        "749\n");
    EXPECT_EQ(run(home, {"gen", "email", "-n", "5"}).out.size() > 0, true);
}

TEST(CommandLine, BatchMatchesTheWindowRenderersByteForByte) {
    const Home home;
    RegistryLoader loader;
    loader.customMocksURLOverride = home.path("none.json");
    const auto providers = loader.load().providers;
    for (auto example : allSourceExamples) {
        const std::string source(sourceText(example));
        home.write("source.txt", source);
        const auto schema = ClipboardParser().parse(source);
        const auto mappings = suggestMappings(schema.fields, {}, providers);
        const RecordGenerator generator(mappings, providers, SupportedLocale::german, 99);
        for (auto format : allOutputFormats) {
            std::string name(rawValue(format));
            for (auto& c : name) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            for (std::int64_t rows : {0, 1, 1000}) {
                StringSink expected;
                writeOutput(expected, format, schema.tableName, generator, rows);
                const auto result = run(home, {"batch", home.path("source.txt").string(), "--rows",
                                               std::to_string(rows), "--format", name, "--seed",
                                               "99", "--locale", "de-DE"});
                ASSERT_EQ(result.status, 0) << result.err;
                EXPECT_EQ(result.out, expected.text())
                    << rawValue(example) << " " << name << " " << rows;
            }
        }
    }
}

TEST(CommandLine, BatchOptionsAndFailures) {
    const Home home;
    home.write("users.sql", std::string(sourceText(SourceExample::sql)));
    const std::string users = home.path("users.sql").string();
    // --set: the email column takes UUIDs; the summary goes to standard error.
    auto result = run(home, {"batch", users, "--rows", "3", "--format", "csv", "--set",
                             "email=uuid", "--seed", "1"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto firstLineEnd = result.out.find('\n');
    const auto firstRow = result.out.substr(
        firstLineEnd + 1, result.out.find('\n', firstLineEnd + 1) - firstLineEnd - 1);
    const auto email = firstRow.substr(firstRow.find(',', firstRow.find(',') + 1) + 1, 36);
    EXPECT_TRUE(Uuid::parse(email).has_value()) << firstRow;
    EXPECT_EQ(result.err, "Validation passed\nRequired 5/5\nUnique 1/1\nTypes 6/6\n");
    // Clearing a provider fails Required and Types; --strict makes that status 3.
    result = run(home, {"batch", users, "--set", "email=", "--strict"});
    EXPECT_EQ(result.status, 3);
    EXPECT_NE(result.err.find("Review contract failures\nRequired 4/5"), std::string::npos)
        << result.err;
    result = run(home, {"batch", users, "--set", "email=", "--nullable", "email"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.err.find("Required 4/4"), std::string::npos) << result.err;
    // Standard input, and --output written only when complete.
    result = run(
        home,
        {"batch", "-", "--rows", "2", "--output", home.path("out.json").string(), "--seed", "5"},
        std::string(sourceText(SourceExample::typescript)));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.out.empty());
    std::ifstream written(home.path("out.json"));
    EXPECT_EQ(nlohmann::json::parse(written).size(), 2u);

    const Case failures[] = {
        {"no fields",
         {"batch", "-"},
         2,
         "",
         "pelto: Paste JSON or CREATE TABLE text to build a batch schema."},
        {"missing file", {"batch", home.path("nope.sql").string()}, 2, "", "cannot read"},
        {"a folder", {"batch", home.path("").string()}, 2, "", "it is a folder"},
        {"unknown field",
         {"batch", users, "--set", "mail=email"},
         2,
         "",
         "no field named \"mail\" (fields: id, full_name, email, company, active, created_at)"},
        {"unknown unique field",
         {"batch", users, "--unique", "ID"},
         2,
         "",
         "no field named \"ID\""},
        {"bad set", {"batch", users, "--set", "email"}, 2, "", "--set expects FIELD=PROVIDER"},
        {"bad format",
         {"batch", users, "--format", "xml"},
         2,
         "",
         "--format expects json, csv, sql or typescript"},
        {"output folder missing",
         {"batch", users, "-o", home.path("no/such/file.json").string()},
         2,
         "",
         "cannot write"},
    };
    for (const auto& row : failures) {
        const auto failed = run(home, row.arguments, "\x01\x02 binary \xFF\xFE garbage");
        EXPECT_EQ(failed.status, row.status) << row.name << "\n" << failed.err;
        EXPECT_NE(failed.err.find(row.errPart), std::string::npos) << row.name << "\n"
                                                                   << failed.err;
        EXPECT_TRUE(failed.out.empty()) << row.name;
    }
}

TEST(CommandLine, BrokenPipeEndsCleanly) {
    const Home home;
    home.write("users.sql", std::string(sourceText(SourceExample::sql)));
    const std::string command = "set -o pipefail; " + std::string(PELTO_BINARY) + " batch " +
                                home.path("users.sql").string() +
                                " --rows 100000000 --format csv | head -c 100 > /dev/null";
    const auto status = std::system(
        ("XDG_DATA_HOME=" + home.path("data").string() + " bash -c '" + command + "'").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(CommandLine, InspectProvidersHelpAndVersion) {
    const Home home;
    home.write("users.sql", std::string(sourceText(SourceExample::sql)));
    auto result = run(home, {"inspect", home.path("users.sql").string(), "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto inspected = nlohmann::json::parse(result.out);
    EXPECT_EQ(inspected["inputKind"], "sqlCreateTable");
    EXPECT_EQ(inspected["tableName"], "users");
    ASSERT_EQ(inspected["fields"].size(), 6u);
    EXPECT_EQ(inspected["fields"][0]["name"], "id");
    EXPECT_EQ(inspected["fields"][0]["sourceType"], "UUID");
    EXPECT_EQ(inspected["fields"][0]["provider"], "UUID");
    EXPECT_EQ(inspected["fields"][0]["mappingConfidence"], 0.95);
    EXPECT_EQ(inspected["fields"][4]["valueKind"], "boolean");
    result = run(home, {"inspect", "-"}, "hello");
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("Input: plain text"), std::string::npos);
    result = run(home, {"inspect", home.path("users.sql").string()});
    EXPECT_NE(result.out.find("Table: users"), std::string::npos);

    // A custom file with a broken entry: its message goes to standard error on every command.
    home.write(
        "data/Pelto/custom_mocks.json",
        R"({"version":2,"mocks":[7,{"id":"AAAAAAAA-0000-4000-8000-000000000001","displayName":"Ticket","category":"custom","generatorType":"template","template":"T-{{uuid}}","searchTokens":[]}]})");
    result = run(home, {"providers", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto providers = nlohmann::json::parse(result.out);
    EXPECT_EQ(providers.size(), 25u);
    EXPECT_NE(result.err.find("Custom mock at index 0 could not be decoded"), std::string::npos)
        << result.err;
    result = run(home, {"gen", "ticket", "--seed", "1"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with("T-")) << result.out;
    result = run(home, {"providers", "--samples"});
    EXPECT_NE(result.out.find("custom"), std::string::npos);
    EXPECT_NE(result.out.find("phoneNumber"), std::string::npos);

    for (const auto& arguments : std::vector<std::vector<std::string>>{{"--help"},
                                                                       {"gen", "--help"},
                                                                       {"batch", "--help"},
                                                                       {"help", "inspect"},
                                                                       {"recipes", "--help"},
                                                                       {"--version"}}) {
        result = run(home, arguments);
        EXPECT_EQ(result.status, 0) << arguments[0];
        EXPECT_FALSE(result.out.empty()) << arguments[0];
        // Examples use the Linux clipboard tools.
        EXPECT_EQ(result.out.find("pbpaste"), std::string::npos) << arguments[0];
    }
    result = run(home, {"batch", "--help"});
    for (const char* part : {"xclip -o -selection clipboard | pelto batch -", "wl-paste |",
                             "--table NAME", "--recipe NAME", "FIFO", "not text"}) {
        EXPECT_NE(result.out.find(part), std::string::npos) << part;
    }
}

namespace {

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> leftovers(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".pelto-") != std::string::npos) {
            found.push_back(entry.path().filename().string());
        }
    }
    return found;
}

// Runs a shell command; its status and its standard output and error together.
Result shell(const std::string& command) {
    Result result;
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    char buffer[4096];
    for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) {
        result.out.append(buffer, n);
    }
    const int status = pipe ? pclose(pipe) : -1;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

} // namespace

TEST(CommandLine, OutputTargets) {
    const Home home;
    home.write("users.sql", std::string(sourceText(SourceExample::sql)));
    const std::string users = home.path("users.sql").string();
    const std::string expected = run(home, {"batch", users, "--seed", "3"}).out;
    ASSERT_FALSE(expected.empty());
    std::filesystem::create_directories(home.path("out"));
    const auto out = [&](const std::string& name) { return home.path("out/" + name); };
    home.write("out/existing.json", "earlier");
    home.write("out/target.json", "earlier");
    std::filesystem::create_symlink("target.json", out("link.json"));
    std::filesystem::create_directories(out("folder"));
    ASSERT_EQ(mkfifo(out("fifo").c_str(), 0600), 0);
    std::filesystem::create_directories(home.path("locked"));
    std::filesystem::permissions(home.path("locked"), std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_exec);

    struct Row {
        const char* name;
        std::string path;
        int status;
        std::string errPart;
        std::filesystem::path readBack; // holds `expected` afterwards, unless empty
    };
    const Row table[] = {
        {"a new path", out("new.json"), 0, "", out("new.json")},
        {"an existing file", out("existing.json"), 0, "", out("existing.json")},
        {"a link to a file", out("link.json"), 0, "", out("target.json")},
        {"/dev/null", "/dev/null", 0, "", {}},
        {"a folder",
         out("folder"),
         2,
         "cannot write " + out("folder").string() + ": it is a folder",
         {}},
        {"the input file", users, 2, "it is the input file", {}},
        {"the input file by another name",
         home.path("out/../users.sql"),
         2,
         "it is the input file",
         {}},
        {"a read-only folder", home.path("locked/x.json"), 2, "Permission denied", {}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        if (std::string(row.name) == "a read-only folder" && geteuid() == 0) {
            continue; // root writes anywhere
        }
        const auto result = run(home, {"batch", users, "--seed", "3", "-o", row.path});
        EXPECT_EQ(result.status, row.status) << result.err;
        EXPECT_TRUE(result.out.empty());
        if (!row.errPart.empty()) {
            EXPECT_NE(result.err.find(row.errPart), std::string::npos) << result.err;
        }
        if (!row.readBack.empty()) {
            EXPECT_EQ(fileText(row.readBack), expected);
        }
    }
    EXPECT_TRUE(std::filesystem::is_symlink(out("link.json")));
    EXPECT_EQ(fileText(users), sourceText(SourceExample::sql));
    EXPECT_TRUE(leftovers(out("")).empty());
    EXPECT_TRUE(leftovers(home.path("locked")).empty());

    // A FIFO: its reader gets the bytes as they are written.
    const auto fifo = shell(
        "cat " + quoted(out("fifo").string()) + " > " + quoted(out("from-fifo").string()) +
        " & XDG_DATA_HOME=" + quoted(home.path("data").string()) + " " + PELTO_BINARY + " batch " +
        quoted(users) + " --seed 3 -o " + quoted(out("fifo").string()) + " 2>/dev/null; wait");
    EXPECT_EQ(fifo.status, 0) << fifo.out;
    EXPECT_EQ(fileText(out("from-fifo")), expected);
    std::filesystem::permissions(home.path("locked"), std::filesystem::perms::owner_all);
}

TEST(CommandLine, InterruptLeavesTheEarlierFile) {
    const Home home;
    home.write("users.sql", std::string(sourceText(SourceExample::sql)));
    home.write("out/users.csv", "earlier\n");
    const std::string target = home.path("out/users.csv").string();
    std::vector<std::string> argv{PELTO_BINARY, "batch",    home.path("users.sql").string(),
                                  "--rows",     "10000000", "--format",
                                  "csv",        "-o",       target};
    std::vector<char*> args;
    for (auto& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    auto envStrings = home.environment();
    std::vector<char*> env;
    for (auto& e : envStrings) {
        env.push_back(e.data());
    }
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, PELTO_BINARY, &actions, nullptr, args.data(), env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Interrupt once the temporary file holds some output.
    bool writing = false;
    for (int i = 0; i < 2000 && !writing; ++i) {
        for (const auto& name : leftovers(home.path("out"))) {
            writing = writing || std::filesystem::file_size(home.path("out/" + name)) > 0;
        }
        if (!writing) {
            usleep(5000);
        }
    }
    ASSERT_TRUE(writing);
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status; // the shell shows 130
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_TRUE(leftovers(home.path("out")).empty());
    EXPECT_EQ(fileText(target), "earlier\n");
}

TEST(CommandLine, InputThatIsNotTextOrCarriesAByteOrderMark) {
    const Home home;
    auto result = run(home, {"batch", "/usr/bin/ls"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "pelto: /usr/bin/ls is not text (it holds NUL bytes or is not UTF-8)\n");
    EXPECT_TRUE(result.out.empty());
    result = run(home, {"inspect", "-"}, "\xFF\xFE\x80\x81 abc \xC0\xC1\xF5\xF8");
    EXPECT_EQ(result.status, 2);
    // A Latin-1 file is still text.
    result = run(home, {"inspect", "-"}, "{\"caf\xE9\": \"cr\xE8me br\xFBl\xE9\x65\"}");
    EXPECT_EQ(result.status, 0) << result.err;
    for (const std::string& source :
         {std::string(sourceText(SourceExample::sql)), std::string(sourceText(SourceExample::json)),
          std::string(sourceText(SourceExample::typescript))}) {
        const auto plain = run(home, {"batch", "-", "--seed", "1"}, source);
        const auto marked = run(home, {"batch", "-", "--seed", "1"}, "\xEF\xBB\xBF" + source);
        EXPECT_EQ(marked.status, 0) << marked.err;
        EXPECT_EQ(marked.out, plain.out);
    }
}

TEST(CommandLine, FormatNamesAndProviderTypos) {
    const Home home;
    home.write("users.sql", std::string(sourceText(SourceExample::sql)));
    const std::string users = home.path("users.sql").string();
    const auto reference = run(home, {"batch", users, "--format", "typescript", "--seed", "2"});
    for (const char* name : {"TypeScript", "ts", "TS", "typescript"}) {
        EXPECT_EQ(run(home, {"batch", users, "--format", name, "--seed", "2"}).out, reference.out)
            << name;
    }
    EXPECT_EQ(run(home, {"batch", users, "-f", "JSON", "--seed", "2"}).out,
              run(home, {"batch", users, "--seed", "2"}).out);
    EXPECT_EQ(run(home, {"batch", users, "-f", "Csv", "--seed", "2"}).out,
              run(home, {"batch", users, "-f", "csv", "--seed", "2"}).out);
    const auto bad = run(home, {"batch", users, "--format", "yaml"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.out.empty());
    const auto typo = run(home, {"gen", "adress"});
    EXPECT_EQ(typo.status, 2);
    EXPECT_NE(typo.err.find("did you mean \"Street Address\"?"), std::string::npos) << typo.err;
    const auto recipeAndSource = run(home, {"batch", users, "--recipe", "x"});
    EXPECT_EQ(recipeAndSource.status, 2);
    EXPECT_NE(recipeAndSource.err.find("--recipe"), std::string::npos);
}

// Dumps, migrations and type files written for these tests in the shape real tools give.
TEST(CommandLine, WholeDumpsAndTypeFiles) {
    const Home home;
    const std::filesystem::path fixtures = PELTO_CLI_FIXTURES;
    struct Row {
        const char* file;
        const char* table;                // as given to --table
        std::string tableName;            // the SQL output's table
        std::vector<std::string> columns; // the fields, in order
    };
    const Row table[] = {
        {"shop.pg.sql",
         "customers",
         "public.customers",
         {"id", "email", "full_name", "phone_number", "is_verified", "created_at"}},
        {"shop.pg.sql",
         "public.ORDERS",
         "public.orders",
         {"order_id", "customer_id", "status", "total", "placed_at", "notes"}},
        {"shop.pg.sql",
         "order_items",
         "public.order_items",
         {"order_id", "product_code", "quantity", "unit_price"}},
        {"library.mysql.sql",
         "authors",
         "authors",
         {"author_id", "first_name", "last_name", "country", "born_on"}},
        {"library.mysql.sql",
         "Books",
         "books",
         {"book_id", "author_id", "title", "price", "in_stock", "published_at", "summary"}},
        {"migration.sql",
         "user",
         "User",
         {"id", "email", "name", "role", "createdAt", "updatedAt"}},
        {"migration.sql", "Post", "Post", {"id", "title", "published", "authorId"}},
        {"models.ts", "customer", "mock_table", {"id", "email", "fullName", "createdAt", "phone"}},
        {"models.ts",
         "Order",
         "mock_table",
         {"order_id", "customer_id", "status", "total", "shippingAddress", "street", "city",
          "placed_at"}},
        {"models.ts", "LineItem", "mock_table", {"sku", "quantity", "unit_price", "gift"}},
    };
    std::vector<std::string> typeScriptFiles;
    std::map<std::string, nlohmann::json> inspected;
    for (const auto& row : table) {
        SCOPED_TRACE(std::string(row.file) + " " + row.table);
        const std::string file = (fixtures / row.file).string();
        // Every table or type of the file, as `inspect` lists them.
        if (!inspected.contains(row.file)) {
            const auto result = run(home, {"inspect", file, "--json"});
            ASSERT_EQ(result.status, 0) << result.err;
            inspected[row.file] = nlohmann::json::parse(result.out)["declarations"];
        }
        std::string declared;
        std::vector<std::string> columns;
        for (const auto& entry : inspected[row.file]) {
            const std::string name = entry["name"];
            if (caseFolded(name) == caseFolded(row.table) ||
                caseFolded(name) == caseFolded(row.tableName)) {
                declared = name;
                for (const auto& field : entry["fields"]) {
                    columns.push_back(field["name"]);
                }
            }
        }
        EXPECT_EQ(columns, row.columns);

        // The INSERT statements load into a table of those columns.
        const auto sql = run(home, {"batch", file, "--table", row.table, "--format", "sql",
                                    "--rows", "25", "--seed", "4"});
        ASSERT_EQ(sql.status, 0) << sql.err;
        EXPECT_EQ(sql.err.find("also declares"), std::string::npos) << sql.err;
        std::string create = "CREATE TABLE " + quoteIdentifier(row.tableName) + " (";
        for (std::size_t i = 0; i < row.columns.size(); ++i) {
            create += (i == 0 ? "" : ", ") + quoteIdentifier(row.columns[i]);
        }
        home.write("load.sql", create + ");\n" + sql.out + "\nSELECT count(*) FROM " +
                                   quoteIdentifier(row.tableName) + ";\n");
        const auto loaded = shell("sqlite3 -bail :memory: < " + quoted(home.path("load.sql")));
        EXPECT_EQ(loaded.status, 0) << loaded.out;
        EXPECT_EQ(loaded.out, "25\n");

        if (std::string(row.file).ends_with(".ts")) {
            const auto ts = run(home, {"batch", file, "--table", row.table, "--format", "ts",
                                       "--rows", "3", "--seed", "4"});
            ASSERT_EQ(ts.status, 0) << ts.err;
            // Named after the interface as declared, not as typed.
            EXPECT_TRUE(ts.out.starts_with("export type " + declared + " = {")) << ts.out;
            const std::string name = "types-" + declared + ".ts";
            home.write(name, ts.out);
            typeScriptFiles.push_back(home.path(name).string());
        }
    }
    std::string tsc = "tsc --strict --noEmit --target es2020";
    for (const auto& file : typeScriptFiles) {
        tsc += " " + quoted(file);
    }
    const auto compiled = shell(tsc);
    EXPECT_EQ(compiled.status, 0) << compiled.out;

    // Without --table: the first declaration, and a word about the others.
    auto result = run(home, {"batch", (fixtures / "shop.pg.sql").string(), "--seed", "4"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.err.find("pelto: using the table public.customers; " +
                              (fixtures / "shop.pg.sql").string() +
                              " also declares public.orders, public.order_items (choose one "
                              "with --table NAME)"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, run(home, {"batch", (fixtures / "shop.pg.sql").string(), "--seed", "4",
                                     "--table", "public.customers"})
                              .out);
    // Without --table a TypeScript file keeps the usual type name.
    result = run(home, {"batch", (fixtures / "models.ts").string(), "-f", "ts"});
    EXPECT_TRUE(result.out.starts_with("export type MockRecord = {")) << result.out;
    result = run(home, {"batch", (fixtures / "models.ts").string(), "--table", "Invoice"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("no table or type named \"Invoice\" in " +
                              (fixtures / "models.ts").string() +
                              " (found: Customer, Order, LineItem)"),
              std::string::npos)
        << result.err;
    result = run(home, {"batch", "-", "--table", "users"}, "{\"id\": 1}");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("declares no table"), std::string::npos) << result.err;

    // inspect lists every table.
    result = run(home, {"inspect", (fixtures / "library.mysql.sql").string()});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.starts_with("Input: SQL schema\n2 tables: authors, books\n\nTable: "
                                       "authors\n5 fields\n"))
        << result.out;
    EXPECT_NE(result.out.find("\nTable: books\n7 fields\n"), std::string::npos) << result.out;
    result = run(home, {"inspect", (fixtures / "models.ts").string(), "--table", "order"});
    EXPECT_TRUE(result.out.starts_with("Input: TypeScript\nType: Order\n8 fields\n")) << result.out;
}

TEST(CommandLine, RecipesRunHeadless) {
    const Home home;
    const LocalStorage storage([&home](const std::string& name) -> std::optional<std::string> {
        if (name == "XDG_DATA_HOME") {
            return home.path("data").string();
        }
        return std::nullopt;
    });
    auto result = run(home, {"recipes"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.empty());

    RegistryLoader loader;
    loader.customMocksURLOverride = home.path("none.json");
    const auto providers = loader.load().providers;
    const std::string source(sourceText(SourceExample::sql));
    // Saved as the batch window saves one: email made a UUID, a seed, CSV, 7 rows.
    const auto schema = ClipboardParser().parse(source);
    auto mappings = suggestMappings(schema.fields, {}, providers);
    BatchRecipe recipe;
    recipe.id = *Uuid::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    recipe.name = recipeName(schema.tableName, mappings);
    recipe.updatedAt = std::chrono::sys_seconds(std::chrono::seconds(1800000000));
    recipe.sourceText = source;
    recipe.rowCount = 7;
    recipe.outputFormat = "CSV";
    recipe.contract = {1234, {}};
    syncFieldRules(recipe.contract, mappings);
    recipe.contract.fieldRules[2].isUnique = true;
    for (const auto& mapping : mappings) {
        if (mapping.providerID) {
            recipe.providerIDsByField[mapping.field.name] = *mapping.providerID;
        }
    }
    recipe.providerIDsByField["email"] = *stableProviderID("uuid");
    ASSERT_TRUE(LocalBatchRecipeStore(storage).storeRecipe(recipe));

    applyRecipeProviders(recipe, mappings, providers);
    const auto expected = [&](OutputFormat format, std::int64_t rows) {
        return format == OutputFormat::csv
                   ? renderCSV(mappings, providers, rows, SupportedLocale::englishUS, 1234)
                   : renderSQL(schema.tableName, mappings, providers, rows,
                               SupportedLocale::englishUS, 1234);
    };
    result = run(home, {"batch", "--recipe", "users dataset contract"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, expected(OutputFormat::csv, 7));
    EXPECT_NE(result.err.find("Unique 2/2"), std::string::npos) << result.err;
    result = run(home, {"batch", "--recipe", "3f2504e0-4f89-11d3-9a0c-0305e82c3301", "--rows",
                        "1200", "--format", "sql", "-o", home.path("seed.sql").string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(fileText(home.path("seed.sql")), expected(OutputFormat::sql, 1200));

    result = run(home, {"recipes"});
    EXPECT_EQ(result.out, "NAME                    FORMAT  ROWS  SAVED                 ID\n"
                          "Users Dataset Contract  CSV     7     2027-01-15T08:00:00Z  "
                          "3F2504E0-4F89-11D3-9A0C-0305E82C3301\n");
    result = run(home, {"recipes", "--json"});
    EXPECT_EQ(nlohmann::json::parse(result.out).at(0).at("name"), "Users Dataset Contract");
    result = run(home, {"batch", "--recipe", "Orders"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("no recipe named \"Orders\" (see pelto recipes)"), std::string::npos);

    // A recipe file that cannot be read: its message, status 2, and the file as it was.
    home.write("data/Pelto/batch_recipes.json", "[{\"name\": 3}");
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"recipes"}, {"batch", "--recipe", "Users Dataset Contract"}}) {
        result = run(home, arguments);
        EXPECT_EQ(result.status, 2) << arguments[0];
        EXPECT_NE(result.err.find("The recipe file could not be read"), std::string::npos)
            << result.err;
    }
    EXPECT_EQ(fileText(home.path("data/Pelto/batch_recipes.json")), "[{\"name\": 3}");
}

TEST(CommandLine, SaysWhenItReadsATerminal) {
    const Home home;
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const std::string side = ptsname(terminal);
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, side.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    posix_spawn_file_actions_addclose(&actions, err[1]);
    std::vector<std::string> argv{PELTO_BINARY, "batch", "-n", "1"};
    std::vector<char*> args;
    for (auto& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    auto envStrings = home.environment();
    std::vector<char*> env;
    for (auto& e : envStrings) {
        env.push_back(e.data());
    }
    env.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, PELTO_BINARY, &actions, nullptr, args.data(), env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(err[1]);
    // A line of JSON, then Ctrl+D at the start of the next line: the end of the input.
    const std::string typed = "{\"email\": \"a@b.c\"}\n\x04";
    ASSERT_EQ(write(terminal, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    std::string messages;
    char buffer[4096];
    for (ssize_t got; (got = read(err[0], buffer, sizeof(buffer))) > 0;) {
        messages.append(buffer, static_cast<std::size_t>(got));
    }
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    close(terminal);
    EXPECT_EQ(WEXITSTATUS(status), 0) << messages;
    EXPECT_TRUE(messages.starts_with(
        "pelto: reading the source from standard input (end it with Ctrl+D)\n"))
        << messages;
}
