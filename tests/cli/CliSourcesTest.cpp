// The command line on whole files as tools write them, on output paths of every kind, on
// interrupts and on saved recipes, through the built `pelto` binary.
#include "PeltoProcess.h"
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

#include <cstdlib>
#include <map>
#include <sstream>
#include <sys/stat.h>

using namespace pelto;
using namespace pelto::testing;

namespace {

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so comparing with
// known content also shows that the file exists.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Names of temporary output files contain ".pelto-". The tests use this both to see that a run has
// begun writing and to check that nothing stays behind.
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
    // The redirect is added to the end of the text, so in a list of commands it applies to the
    // last one only, unless the caller puts the list in braces.
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    char buffer[4096];
    for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) {
        result.out.append(buffer, n);
    }
    const int status = pipe ? pclose(pipe) : -1;
    // A command ended by a signal and a pipe that could not be opened both give -1, which no exit
    // status can be.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Quotes text as one shell word. A single quote cannot be escaped inside single quotes, so it
// closes them, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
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
    // What the command prints without -o is the reference for each target below; the fixed seed
    // makes the runs comparable.
    const std::string expected = run(home, {"batch", users, "--seed", "3"}).out;
    ASSERT_FALSE(expected.empty());
    std::filesystem::create_directories(home.path("out"));
    const auto out = [&](const std::string& name) { return home.path("out/" + name); };
    home.write("out/existing.json", "earlier");
    home.write("out/target.json", "earlier");
    // The link's own text is relative, so it is resolved from the folder of the link and leads to
    // out/target.json.
    std::filesystem::create_symlink("target.json", out("link.json"));
    std::filesystem::create_directories(out("folder"));
    ASSERT_EQ(mkfifo(out("fifo").c_str(), 0600), 0);
    std::filesystem::create_directories(home.path("locked"));
    // Without write permission no file can be created in the folder, but read and execute
    // permission still let leftovers() list it.
    std::filesystem::permissions(home.path("locked"), std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_exec);

    // One target: the path for -o, the exit status, a part of the error text (empty: not checked)
    // and the file to read back.
    struct Row {
        const char* name;
        std::string path;
        int status;
        std::string errPart;
        std::filesystem::path readBack; // holds `expected` afterwards, unless empty
    };
    // The link row reads target.json back, not the link, to show that the write went through to
    // the file it names. The input file is also given as out/../users.sql, so comparing the path
    // texts would not be enough to refuse it.
    const Row table[] = {
        {"a new path", out("new.json"), 0, "", out("new.json")},
        {"an existing file", out("existing.json"), 0, "", out("existing.json")},
        {"a link to a file", out("link.json"), 0, "", out("target.json")},
        {"/dev/null", "/dev/null", 0, "", {}},
        {"a folder",
         out("folder"),
         2,
         "Unable to write " + out("folder").string() + ": it is a folder.",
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
        // With -o nothing may go to standard output, whether the run succeeds or fails.
        EXPECT_TRUE(result.out.empty());
        if (!row.errPart.empty()) {
            EXPECT_NE(result.err.find(row.errPart), std::string::npos) << result.err;
        }
        if (!row.readBack.empty()) {
            EXPECT_EQ(fileText(row.readBack), expected);
        }
    }
    // Replacing the link itself with a new file would also give the right content when read by
    // that name, so its kind is checked too.
    EXPECT_TRUE(std::filesystem::is_symlink(out("link.json")));
    // The two refused runs onto the input must not have shortened or changed it.
    EXPECT_EQ(fileText(users), sourceText(SourceExample::sql));
    // Looked at after both successes and refusals: neither may leave a temporary file.
    EXPECT_TRUE(leftovers(out("")).empty());
    EXPECT_TRUE(leftovers(home.path("locked")).empty());
    // /dev/stdout on a pipe is /proc/self/fd/1 -> "pipe:[N]", which only the kernel can open.
    const auto throughStdout = run(home, {"batch", users, "--seed", "3", "-o", "/dev/stdout"});
    EXPECT_EQ(throughStdout.status, 0) << throughStdout.err;
    EXPECT_EQ(throughStdout.out, expected);

    // A FIFO: its reader gets the bytes as they are written.
    const auto fifo = shell(
        "cat " + quoted(out("fifo").string()) + " > " + quoted(out("from-fifo").string()) +
        " & XDG_DATA_HOME=" + quoted(home.path("data").string()) + " " + PELTO_BINARY + " batch " +
        quoted(users) + " --seed 3 -o " + quoted(out("fifo").string()) + " 2>/dev/null; wait");
    // Opening a FIFO waits for the other end, so cat is started in the background first and wait
    // lets it finish copying. The status is the one of wait; the bytes compared next show that the
    // run itself worked.
    EXPECT_EQ(fifo.status, 0) << fifo.out;
    EXPECT_EQ(fileText(out("from-fifo")), expected);
    std::filesystem::permissions(home.path("locked"), std::filesystem::perms::owner_all);
}

// The target has earlier content, and an interrupted run must leave exactly that: neither a
// partial file nor an empty one.
TEST(CommandLine, InterruptLeavesTheEarlierFile) {
    const Home home;
    home.write("users.sql", std::string(sourceText(SourceExample::sql)));
    home.write("out/users.csv", "earlier\n");
    const std::string target = home.path("out/users.csv").string();
    // Ten million rows keep the run going long enough for the signal to arrive in the middle of
    // the writing.
    std::vector<std::string> argv{PELTO_BINARY, "batch",    home.path("users.sql").string(),
                                  "--rows",     "10000000", "--format",
                                  "csv",        "-o",       target};
    std::vector<char*> args;
    // posix_spawn takes arrays of char pointers that end with a null pointer. They point into the
    // strings of argv, which must therefore stay unchanged until the process has been started.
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
    // Descriptor 2 goes to /dev/null, so messages of the long run do not mix with the test's own
    // output.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, PELTO_BINARY, &actions, nullptr, args.data(), env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Interrupt once the temporary file holds some output.
    bool writing = false;
    // Polls up to 2000 times, 5 ms apart, so it gives up after about 10 seconds.
    for (int i = 0; i < 2000 && !writing; ++i) {
        for (const auto& name : leftovers(home.path("out"))) {
            // An empty temporary file is not enough: some bytes must have been written, so that
            // the signal meets a run that really has partial output.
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
    // The process must end by the signal itself. A plain exit with status 130 looks the same in a
    // shell but would fail here.
    ASSERT_TRUE(WIFSIGNALED(status)) << status; // the shell shows 130
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    // Here the run had the chance to clean up, unlike with the signals of the next test.
    EXPECT_TRUE(leftovers(home.path("out")).empty());
    EXPECT_EQ(fileText(target), "earlier\n");
}

// Signals that end a run without its cleanup (kill -9, a core dump, an unhandled one) leave the
// temporary file; the next run to the same file removes it, as its process is gone.
TEST(CommandLine, TheNextRunRemovesWhatAKilledRunLeft) {
    const Home home;
    home.write("users.sql", std::string(sourceText(SourceExample::sql)));
    home.write("out/users.csv", "earlier\n");
    const std::string target = home.path("out/users.csv").string();
    const std::string source = home.path("users.sql").string();
    // SIGKILL cannot be caught by a process. The three signals share one target file, so each
    // round must end with the folder as it began.
    for (const int signal : {SIGKILL, SIGQUIT, SIGUSR1}) {
        SCOPED_TRACE(signal);
        std::vector<std::string> argv{PELTO_BINARY, "batch", source, "--rows", "10000000",
                                      "--format",   "csv",   "-o",   target};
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
        kill(pid, signal);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        // Exactly one file: the one this round's process left. A second would mean that the
        // cleanup in an earlier round had missed its own.
        EXPECT_EQ(leftovers(home.path("out")).size(), 1u);
        EXPECT_EQ(fileText(target), "earlier\n");

        // One row is enough, since what matters is that an ordinary run to the same path removes
        // the dead process's file.
        const auto next =
            run(home, {"batch", source, "--rows", "1", "--format", "csv", "-o", target});
        EXPECT_EQ(next.status, 0) << next.err;
        EXPECT_TRUE(leftovers(home.path("out")).empty());
        // The successful run replaced the target, so the earlier content is put back for the next
        // signal.
        home.write("out/users.csv", "earlier\n");
    }
}

// Standard output that cannot be written (a full disk) fails the command, with the reason.
TEST(CommandLine, AFailedWriteToStandardOutputIsAFailure) {
    const Home home;
    // Covers short fixed texts as well as lists made from the registry, as both can fail at the
    // moment of writing.
    for (const char* arguments : {"--version", "--help", "providers", "providers --json"}) {
        SCOPED_TRACE(arguments);
        // Writing to /dev/full fails with "No space left on device". The braces matter: shell()
        // adds its redirect after them, so errors go to the pipe. Without them 2>&1 would follow
        // >/dev/full and the message would be lost as well.
        const auto result = shell("{ XDG_DATA_HOME=" + quoted(home.path("data").string()) + " " +
                                  PELTO_BINARY + " " + arguments + " >/dev/full; }");
        // Status 1, while wrong arguments and unusable input give 2 in the other tests.
        EXPECT_EQ(result.status, 1) << result.out;
        EXPECT_NE(result.out.find("pelto: cannot write the output: No space left on device"),
                  std::string::npos)
            << result.out;
    }
}

// Every "prints N" example in the help is what the command prints.
TEST(CommandLine, HelpExamplesPrintWhatTheySay) {
    const Home home;
    const auto help = run(home, {"gen", "--help"});
    ASSERT_EQ(help.status, 0);
    std::istringstream lines(help.out);
    int examples = 0;
    for (std::string line; std::getline(lines, line);) {
        const auto prints = line.find(" prints ");
        // Only lines that begin with two spaces and the command name, and that have the word
        // prints, are examples.
        if (!line.starts_with("  pelto ") || prints == std::string::npos) {
            continue;
        }
        ++examples;
        // Both "  pelto " and " prints " are 8 characters long. The arguments are what lies
        // between them, and the expected output is the rest of the line. They are split at spaces,
        // with no shell quoting, so an example with a quoted argument would not run as shown.
        std::istringstream words(line.substr(8, prints - 8));
        std::vector<std::string> arguments;
        for (std::string word; words >> word;) {
            arguments.push_back(word);
        }
        const auto result = run(home, arguments);
        EXPECT_EQ(result.out, line.substr(prints + 8) + "\n") << line;
    }
    // If the help changed its layout, the loop would find nothing and pass; this makes that a
    // failure.
    EXPECT_GT(examples, 0);
}

TEST(CommandLine, InputThatIsNotTextOrCarriesAByteOrderMark) {
    const Home home;
    // A system program serves as a binary file that is already at hand.
    auto result = run(home, {"batch", "/usr/bin/ls"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "pelto: /usr/bin/ls is not text (it holds NUL bytes or is not UTF-8)\n");
    EXPECT_TRUE(result.out.empty());
    result = run(home, {"inspect", "-"}, "\xFF\xFE\x80\x81 abc \xC0\xC1\xF5\xF8");
    // These bytes hold no NUL but are not valid UTF-8, so the input is refused for its encoding.
    EXPECT_EQ(result.status, 2);
    // A Latin-1 file is still text.
    result = run(home, {"inspect", "-"}, "{\"caf\xE9\": \"cr\xE8me br\xFBl\xE9\x65\"}");
    // The last e of the JSON above is spelled \x65 because a plain e right after \xE9 would be
    // read as one more hex digit.
    EXPECT_EQ(result.status, 0) << result.err;
    for (const std::string& source :
         {std::string(sourceText(SourceExample::sql)), std::string(sourceText(SourceExample::json)),
          std::string(sourceText(SourceExample::typescript))}) {
        const auto plain = run(home, {"batch", "-", "--seed", "1"}, source);
        // The three bytes EF BB BF are the UTF-8 byte order mark. Output equal to the plain run
        // shows that the mark is dropped before parsing, whatever the kind of source.
        const auto marked = run(home, {"batch", "-", "--seed", "1"}, "\xEF\xBB\xBF" + source);
        EXPECT_EQ(marked.status, 0) << marked.err;
        EXPECT_EQ(marked.out, plain.out);
    }
}

TEST(CommandLine, FormatNamesAndProviderTypos) {
    const Home home;
    home.write("users.sql", std::string(sourceText(SourceExample::sql)));
    const std::string users = home.path("users.sql").string();
    // Names are accepted in any of these spellings and as the short ts; equal output under one
    // seed shows that they choose the same format.
    const auto reference = run(home, {"batch", users, "--format", "typescript", "--seed", "2"});
    for (const char* name : {"TypeScript", "ts", "TS", "typescript"}) {
        EXPECT_EQ(run(home, {"batch", users, "--format", name, "--seed", "2"}).out, reference.out)
            << name;
    }
    // Without --format the output is JSON, so the second run does not name it.
    EXPECT_EQ(run(home, {"batch", users, "-f", "JSON", "--seed", "2"}).out,
              run(home, {"batch", users, "--seed", "2"}).out);
    EXPECT_EQ(run(home, {"batch", users, "-f", "Csv", "--seed", "2"}).out,
              run(home, {"batch", users, "-f", "csv", "--seed", "2"}).out);
    const auto bad = run(home, {"batch", users, "--format", "yaml"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.out.empty());
    const auto typo = run(home, {"gen", "adress"});
    EXPECT_EQ(typo.status, 2);
    // The misspelt word has to match a part of a provider's name, as the suggestion is "Full
    // Address".
    EXPECT_NE(typo.err.find("did you mean \"Full Address\""), std::string::npos) << typo.err;
    // A source file and a recipe each say where the fields come from, so giving both is an error,
    // not a matter of which one wins.
    const auto recipeAndSource = run(home, {"batch", users, "--recipe", "x"});
    EXPECT_EQ(recipeAndSource.status, 2);
    EXPECT_NE(recipeAndSource.err.find("--recipe"), std::string::npos);
}

// Dumps, migrations and type files written for these tests in the shape real tools give.
TEST(CommandLine, WholeDumpsAndTypeFiles) {
    // Each row goes through three checks: the fields inspect lists, the INSERT statements loaded
    // into a real SQLite, and for TypeScript sources the written types compiled by tsc.
    const Home home;
    const std::filesystem::path fixtures = PELTO_CLI_FIXTURES;
    struct Row {
        const char* file;
        const char* table;                // as given to --table
        std::string tableName;            // the SQL output's table
        std::vector<std::string> columns; // the fields, in order
    };
    // Several --table values differ from the declaration in case or carry a schema, such as
    // public.ORDERS. Types from models.ts have no SQL table name of their own and are written to
    // mock_table.
    const Row table[] = {
        {"shop.pg.sql",
         "customers",
         "customers",
         {"id", "email", "full_name", "phone_number", "is_verified", "created_at"}},
        {"shop.pg.sql",
         "public.ORDERS",
         "orders",
         {"order_id", "customer_id", "status", "total", "placed_at", "notes"}},
        {"shop.pg.sql",
         "order_items",
         "order_items",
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
    // Keeps the parsed result by file name, so inspect runs once for each file and not once for
    // each row.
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
            // A table of a schema is listed with its schema ("public.customers").
            const std::string unqualified = name.substr(name.rfind('.') + 1);
            // Matches the name as typed or, without its schema, the expected SQL table:
            // "customers" finds public.customers by the second way. A name without a dot stays
            // whole, since npos + 1 is 0. TypeScript rows match by the first way, as their table
            // is mock_table.
            if (caseFolded(name) == caseFolded(row.table) ||
                caseFolded(unqualified) == caseFolded(row.tableName)) {
                // Keeps the declaration's own spelling, such as Customer for a typed customer, for
                // the check of the exported type's name.
                declared = name;
                for (const auto& field : entry["fields"]) {
                    columns.push_back(field["name"]);
                }
            }
        }
        // If no entry matched, the list is empty and the check fails here.
        EXPECT_EQ(columns, row.columns);

        // The INSERT statements load into a table of those columns.
        const auto sql = run(home, {"batch", file, "--table", row.table, "--format", "sql",
                                    "--rows", "25", "--seed", "4", "--dialect", "sqlite"});
        ASSERT_EQ(sql.status, 0) << sql.err;
        // The remark about other tables belongs to runs that did not choose one.
        EXPECT_EQ(sql.err.find("also declares"), std::string::npos) << sql.err;
        // The columns have no types, which SQLite allows, so what is tested is the statements and
        // the column names, not type conversion.
        std::string create = "CREATE TABLE " + quoteIdentifier(row.tableName) + " (";
        for (std::size_t i = 0; i < row.columns.size(); ++i) {
            create += (i == 0 ? "" : ", ") + quoteIdentifier(row.columns[i]);
        }
        // A PostgreSQL dump's tables are written with their schema: SQLite has it attached.
        const std::string schema = std::string(row.file).ends_with(".pg.sql") ? "public." : "";
        // "CREATE TABLE " is 13 characters long, so inserting at 13 puts the schema before the
        // table: CREATE TABLE public.orders. The attached in-memory database is named public so
        // that SQLite can resolve that prefix.
        home.write("load.sql", (schema.empty() ? "" : "ATTACH ':memory:' AS public;\n") +
                                   create.insert(13, schema) + ");\n" + sql.out +
                                   "\nSELECT count(*) FROM " + schema +
                                   quoteIdentifier(row.tableName) + ";\n");
        // With -bail the first failing statement ends the run with an error status.
        const auto loaded = shell("sqlite3 -bail :memory: < " + quoted(home.path("load.sql")));
        EXPECT_EQ(loaded.status, 0) << loaded.out;
        // Standard error is part of this text, so it also shows that there were no warnings.
        EXPECT_EQ(loaded.out, "25\n");

        if (std::string(row.file).ends_with(".ts")) {
            const auto ts = run(home, {"batch", file, "--table", row.table, "--format", "ts",
                                       "--rows", "3", "--seed", "4"});
            ASSERT_EQ(ts.status, 0) << ts.err;
            // Named after the interface as declared, not as typed.
            EXPECT_TRUE(ts.out.starts_with("export type " + declared + " = {")) << ts.out;
            const std::string name = "types-" + declared + ".ts";
            // Each type gets its own file. Its export makes it a module, so equal names in two
            // files do not clash when all are compiled together.
            home.write(name, ts.out);
            typeScriptFiles.push_back(home.path(name).string());
        }
    }
    std::string tsc = "tsc --strict --noEmit --target es2020";
    for (const auto& file : typeScriptFiles) {
        tsc += " " + quoted(file);
    }
    // One compiler run for all files, after the loop.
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
    // The default choice must be the same as naming the first table, not merely similar to it.
    EXPECT_EQ(result.out, run(home, {"batch", (fixtures / "shop.pg.sql").string(), "--seed", "4",
                                     "--table", "public.customers"})
                              .out);
    // Without --table a TypeScript file keeps the usual type name.
    result = run(home, {"batch", (fixtures / "models.ts").string(), "-f", "ts"});
    // The name follows the interface only when --table asks for one, as the loop above checks.
    EXPECT_TRUE(result.out.starts_with("export type MockRecord = {")) << result.out;
    result = run(home, {"batch", (fixtures / "models.ts").string(), "--table", "Invoice"});
    EXPECT_EQ(result.status, 2);
    // The message repeats the name as typed and lists the declared names in file order.
    EXPECT_NE(result.err.find("no table or type named \"Invoice\" in " +
                              (fixtures / "models.ts").string() +
                              " (found: Customer, Order, LineItem)"),
              std::string::npos)
        << result.err;
    // A JSON sample has fields but no named tables, so --table is refused instead of being
    // ignored.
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
    // With --table only the chosen type is shown, without the list of the others, and its name is
    // matched without regard to case.
    result = run(home, {"inspect", (fixtures / "models.ts").string(), "--table", "order"});
    EXPECT_TRUE(result.out.starts_with("Input: TypeScript\nType: Order\n8 fields\n")) << result.out;
}

TEST(CommandLine, RecipesRunHeadless) {
    const Home home;
    // Answers lookups of environment variables with one entry, so the store in this process writes
    // below home's data folder, where the command then finds the recipe.
    const LocalStorage storage([&home](const std::string& name) -> std::optional<std::string> {
        if (name == "XDG_DATA_HOME") {
            return home.path("data").string();
        }
        return std::nullopt;
    });
    auto result = run(home, {"recipes"});
    // No saved recipes is not an error: the output is empty, without even the table's heading.
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.empty());

    RegistryLoader loader;
    // Points at a file this test does not create, so no custom providers from the user's own
    // folder can change the result.
    loader.customMocksURLOverride = home.path("none.json");
    const auto providers = loader.load().providers;
    const std::string source(sourceText(SourceExample::sql));
    // Saved as the batch window saves one: email made a UUID, a seed, CSV, 7 rows.
    const auto schema = ClipboardParser().parse(source);
    auto mappings = suggestMappings(schema.fields, {}, providers);
    BatchRecipe recipe;
    recipe.id = *Uuid::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    recipe.name = recipeName(schema.tableName, mappings);
    // 1800000000 seconds after the epoch is 2027-01-15T08:00:00Z, the time in the listing below.
    recipe.updatedAt = std::chrono::sys_seconds(std::chrono::seconds(1800000000));
    recipe.sourceText = source;
    recipe.rowCount = 7;
    recipe.outputFormat = "CSV";
    recipe.contract = {1234, {}};
    // Makes the field rules from the mappings. It has to come before the next line, which changes
    // the rule at index 2, the email column.
    syncFieldRules(recipe.contract, mappings);
    recipe.contract.fieldRules[2].isUnique = true;
    for (const auto& mapping : mappings) {
        // A field without a provider gets no entry in the recipe.
        if (mapping.providerID) {
            recipe.providerIDsByField[mapping.field.name] = *mapping.providerID;
        }
    }
    // Set after the loop, so it overwrites the provider suggested for email.
    recipe.providerIDsByField["email"] = *stableProviderID("uuid");
    ASSERT_TRUE(LocalBatchRecipeStore(storage).storeRecipe(recipe));

    // Puts the recipe's choices into the local mappings too. Without this the expected text would
    // still have the suggested email provider.
    applyRecipeProviders(recipe, mappings, providers);
    // Renders in this process what the command should print, with the recipe's seed 1234. The SQL
    // options come from the same schema, so the dialect is the source's own.
    const auto expected = [&](OutputFormat format, std::int64_t rows) {
        return format == OutputFormat::csv
                   ? renderCSV(mappings, providers, rows, SupportedLocale::englishUS, 1234)
                   : renderSQL(schema.tableName, mappings, providers, rows,
                               SupportedLocale::englishUS, 1234, sqlWriteOptions(schema));
    };
    // The recipe is named Users Dataset Contract; it is found without regard to case.
    result = run(home, {"batch", "--recipe", "users dataset contract"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, expected(OutputFormat::csv, 7));
    EXPECT_NE(result.err.find("Unique 2/2"), std::string::npos) << result.err;
    // An id works in place of the name, here in lower case. The options given replace the saved 7
    // rows and CSV, while seed and providers still come from the recipe.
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
    // Neither command may replace a file it could not read with an empty list, as that would lose
    // the user's recipes.
    EXPECT_EQ(fileText(home.path("data/Pelto/batch_recipes.json")), "[{\"name\": 3}");
}

// Needs a real terminal as standard input, so it makes a pseudo-terminal: the test holds the
// controlling end and the child reads from the other.
TEST(CommandLine, SaysWhenItReadsATerminal) {
    const Home home;
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    // grantpt and unlockpt must both come before the other side can be opened.
    ASSERT_EQ(unlockpt(terminal), 0);
    // Copied into a string because ptsname returns a buffer that a later call may overwrite.
    const std::string side = ptsname(terminal);
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, side.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The actions run in the child in this order: the pipe's write end becomes descriptor 2 first,
    // and only then are both original descriptors closed.
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    posix_spawn_file_actions_addclose(&actions, err[1]);
    const pid_t pid = spawn(home, {"batch", "-n", "1"}, actions);
    ASSERT_NE(pid, 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its copy of the write end. While it is open, the read loop below would
    // never see the end of the pipe, even after the child has exited.
    close(err[1]);
    // A line of JSON, then Ctrl+D at the start of the next line: the end of the input.
    const std::string typed = "{\"email\": \"a@b.c\"}\n\x04";
    // Typed ahead, perhaps before the child reads: the terminal keeps it. Byte 4 is Ctrl+D, which
    // the terminal itself turns into the end of input.
    ASSERT_EQ(write(terminal, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    std::string messages;
    char buffer[4096];
    // Reads until the child closes its end, and only then waits for it, so the child cannot get
    // stuck on a full pipe.
    for (ssize_t got; (got = read(err[0], buffer, sizeof(buffer))) > 0;) {
        messages.append(buffer, static_cast<std::size_t>(got));
    }
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Closed only after the child has ended, because closing this end earlier would hang up the
    // terminal it reads from.
    close(terminal);
    EXPECT_EQ(WEXITSTATUS(status), 0) << messages;
    EXPECT_TRUE(messages.starts_with(
        "pelto: reading the source from standard input (end it with Ctrl+D)\n"))
        << messages;
}
