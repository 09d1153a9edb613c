/*
 * Holds the command line's help as fixed texts and picks one by command name. Each text is a raw
 * string literal with static storage, and helpText copies the chosen one into a std::string for
 * its caller. Nothing is formatted or filled in, so the defaults, limits, paths and sample results
 * are plain words that do not follow the code they describe. A change to an option, an exit
 * status, a JSON key or a default therefore needs the matching edit here, sometimes in more than
 * one text, since the general text and the command texts overlap.
 */
#include "CommandLine.h"

namespace pelto::cli {

namespace {

// The general text, which helpText also falls back on. Its exit statuses 0 to 3 are the values of
// ExitStatus in Commands.h and have to stay in step with them; 130, 143 and 129 follow the shell
// convention of 128 plus the signal number (SIGINT 2, SIGTERM 15, SIGHUP 1). The text opens right
// after the parenthesis because a line break there would print as an empty first line, and the
// line break before the closing parenthesis is what ends the last printed line.
constexpr const char* overview = R"(pelto - realistic fake data, made on your machine

Usage:
  pelto                        start the desktop app (tray icon, palette, batch window)
  pelto gen PROVIDER [options] print values of one provider
  pelto batch [FILE|-] [options]
                               turn a JSON sample, JSON schema, SQL CREATE TABLE (or a
                               whole dump) or TypeScript interfaces into records
                               (JSON, CSV, SQL, TypeScript, JSON Lines)
  pelto batch --recipe NAME [--rows N] [--format F] [-o FILE]
                               run a recipe saved in the batch window
  pelto inspect [FILE|-] [--table NAME] [--json]
                               show the fields Pelto reads from a source and their providers
  pelto providers [--json] [--samples]
                               list every provider: built-in and your own
  pelto recipes [--json]       list the recipes saved in the batch window
  pelto palette                show or hide the palette of the running app
  pelto open quick             open the running app's quick inject workspace
  pelto open batch [ROWS]      open the running app's batch workspace
  pelto open settings          open the running app's settings window
  pelto quit                   quit the running app
  pelto doctor [--bind]        check how this desktop lets Pelto type, copy and open the
                               palette, and what to do where it does not
  pelto COMMAND --help         help for one command
  pelto --version              version and build

PROVIDER is a built-in id (email, phoneNumber, uuid, ...), a display name in any letter
case ("Phone Number"), or the UUID of one of your own providers. `pelto providers`
lists them all.

The registry is the one the app uses: the built-in providers plus your own, read from
$XDG_DATA_HOME/Pelto/custom_mocks.json (~/.local/share/Pelto by default). Problems in
that file are printed on standard error, one per line, and the built-ins stay usable.
Recipes come from batch_recipes.json in the same folder.

Locales: en-US, tr-TR and de-DE. Without --locale the app's setting "generationLocale"
is used (from $XDG_CONFIG_HOME/Pelto), else en-US.

Exit status: 0 success; 1 internal error; 2 bad usage or bad input (one line on
standard error); 3 `batch --strict` with a failed contract; 130, 143 or 129 when
interrupted by Ctrl+C, SIGTERM or SIGHUP.
)";

// The seeded example with its result, 759, is a promise about the generator: a change to the
// integer provider or to how seed, record and field are combined can make it untrue, so run the
// command again after one. The row is added to the value's position, so --row 3 with -n 2 gives
// the values of records 3 and 4, the same two that -n 5 from row 0 prints last. The largest seed
// is 2^64 - 1, the top of an unsigned 64-bit integer.
constexpr const char* genHelp =
    R"(Usage: pelto gen PROVIDER [-n COUNT] [--seed N] [--row R] [--field F] [--locale TAG]

Prints COUNT values of PROVIDER, one per line.

  -n, --count COUNT   how many values (default 1; 0 prints nothing)
  --seed N            deterministic values: value i uses seed N, record R+i and field F,
                      so the same command always prints the same values
                      (N is 0 to 18446744073709551615). Without --seed values are random.
  --row R             first record index for seeded values (default 0)
  --field F           field index for seeded values (default 0)
  --locale TAG        en-US, tr-TR or de-DE (default: the app's setting, else en-US)

An unknown PROVIDER exits with status 2 and names the closest matches.

Examples:
  pelto gen email -n 3
  pelto gen "Phone Number" --locale de-DE
  pelto gen integer --seed 42              prints 759
  pelto gen integer --seed 42 --row 3 --field 1
)";

// Backslashes stay as typed in a raw literal: '\x...' is no escape here, and the backslash ending
// a line of the Kubernetes and Slurm commands joins nothing, so both print as written. Those
// commands need their --seed: the default is the day's date, and parts started on either side of
// midnight would use different seeds. A Kubernetes completion index starts at 0, hence the + 1:
// index 0 asks for shard 1/K. The memory figure comes from 17 bytes plus 10 to 20 per UUID, so 27
// to 37 MB for a million.
constexpr const char* batchHelp = R"(Usage: pelto batch [FILE|-] [options]
       pelto batch --recipe NAME [--rows N] [--format F] [--locale TAG] [-o FILE] [--strict]

Reads a source from FILE (or standard input when FILE is "-" or absent; on a terminal
it says so and waits for Ctrl+D): a JSON sample (an object or an array of objects), a
JSON schema ("type": "object" with "properties"), SQL CREATE TABLE statements (one, or a
whole dump or migration), or TypeScript interface/type/class members. Each field gets
the provider the batch window would propose, then N records are generated from the seed
and written to standard output (or --output FILE).

  -n, --rows N            number of records (default 10; no upper limit)
  -f, --format FORMAT     json, csv, sql, typescript (or ts) or jsonl (JSON Lines: one
                          compact object per line, keys in field order), in any letter
                          case (default json)
  --no-header             CSV without its header line
  --csv-plain             CSV without the formula guard (no apostrophe before a leading
                          = + - @): values exactly as made, for loading into a database
  --seed N                seed (default: today's date as yyyymmdd); the same source,
                          providers, locale and seed always give the same records
  --locale TAG            en-US, tr-TR or de-DE (default: the app's setting, else en-US)
  --table NAME            the CREATE TABLE statement or TypeScript interface/type/class
                          named NAME, in any letter case (a table's schema may be left
                          out: customers for public.customers)
  --set FIELD=PROVIDER    use PROVIDER for FIELD (repeatable); PROVIDER as for `pelto gen`,
                          or an empty PROVIDER to leave the field without one
  --unique FIELD          check that FIELD's values are distinct (repeatable)
  --nullable FIELD        allow FIELD to be empty (repeatable)
  --nulls FIELD=PERCENT   make PERCENT of FIELD's values null (0 to 100; FIELD becomes
                          nullable); --nulls PERCENT for every nullable field (default 0)
  -o, --output FILE       write to FILE (see Output files)
  --recipe NAME           run a recipe saved in the batch window (NAME or its id, see
                          `pelto recipes`): its source, providers, rules, seed, row count
                          and format; --rows and --format replace its own
  --strict                exit with status 3 when the contract check fails
  --first-row R           the record index of the first record (default 0): records
                          R, R+1, ... are those of a longer run from record 0
  --shard I/K             write only part I of K (1 <= I <= K): the I-th of K equal
                          contiguous ranges of the --rows records (see Shards)
  --all-tables            SQL: every table of the source in one output, parents before
                          children (see SQL output)
  --rows TABLE=N          N records for TABLE (repeatable; --rows N sets the others)
  --dialect D             SQL for postgresql, mysql (MariaDB too), sqlite or ansi
                          (default: the dialect the source is written in)
  --rows-per-insert N     records per INSERT statement (default 500)

Sources of several tables or types (a database dump, a migration, a file of
interfaces): without --table the first one is used, and standard error names the
others; `pelto inspect FILE` lists them all. Comments, SET and INSERT statements, COPY
data and table options such as ENGINE=InnoDB are passed over. With --table, TypeScript
output names its type after the chosen interface; otherwise it is MockRecord. A leading
byte-order mark and leading SQL comments are ignored in every source; a file with NUL
bytes or that is mostly not UTF-8 is refused as not text.

SQL columns are read whole: types of several words (character varying(5), double
precision, timestamp with time zone) with their length, precision and scale, arrays,
NOT NULL, keys (column and table level, composite), DEFAULT, identity, generated columns,
ENUM/SET, CHECK lists and bounds and REFERENCES; a dump's CREATE TYPE ... AS ENUM and its
ALTER TABLE ... ADD CONSTRAINT statements apply to its tables. Index lines (KEY, INDEX,
FULLTEXT KEY) are no columns.

SQL output: the dialect is the source's (backquotes, ENGINE=, AUTO_INCREMENT: mysql;
AUTOINCREMENT, WITHOUT ROWID: sqlite; SERIAL, "::", CREATE TYPE, schema.table, character
varying: postgresql; else ansi) unless --dialect names one. Names are written as the
source wrote them (bare stays bare, quoted in the dialect's quotes), a schema-qualified
table as its parts; numbers and booleans bare, nulls as NULL, bytes as '\x...' or X'...',
arrays in PostgreSQL's {...} form, MySQL text with backslashes doubled. Records go out as
INSERT ... VALUES (...), (...); statements of --rows-per-insert records. Generated columns
are left out; identity columns get their values (with OVERRIDING SYSTEM VALUE where the
column is GENERATED ALWAYS) and PostgreSQL output ends with setval for each, so the next
insert without an id works (MySQL and SQLite move on by themselves).

Foreign keys: in an SQL source every foreign key (REFERENCES, FOREIGN KEY, composite, or
added by ALTER TABLE) takes keys its parent table gets in the same run, computed from the
seed, the table and the record, never looked up: --table CHILD alone, its shards and
--first-row give the child's part of the --all-tables output byte for byte, provided the
parents' --rows are the same. Give each parent at least as many rows as a unique or key
foreign key needs. A self-reference points to an earlier record (NULL for the first where
allowed); tables that refer to each other have the link at a nullable column set to NULL
(said on standard error); where no link of such a cycle may be NULL, the run stops with
status 2 and names the tables.

Output files: a file is replaced only once the output is complete (a temporary
FILE.pelto-PID.tmp beside it is renamed over it; a symbolic link is followed and kept).
Ctrl+C, SIGTERM or SIGHUP remove the temporary file and leave the earlier FILE as it
was. A FIFO or a device such as /dev/null is written straight, as `>` would. A folder
and the input file itself (by any name) are refused with status 2.

Declarations: every record fits what its source declares. A name's provider is kept
only when its values are of the field's declared kind and fit its limits; else the
kind's provider, else values made from the declaration itself: integers within the type
and CHECK/minimum/maximum bounds (1, 2, 3, ... from --first-row for keys), decimals
within precision and scale, texts within VARCHAR(n)/maxLength, enumeration values (ENUM,
CHECK ... IN, CREATE TYPE ... AS ENUM, JSON Schema enum, TypeScript literal unions),
dates, times and date-times (with an offset where the type has a time zone), UUIDs,
addresses, JSON documents, hex bytes and arrays. JSON writes numbers, booleans, nulls,
objects and arrays as themselves; CSV writes a null as an empty cell and the empty text
as "". A UNIQUE text column gets the record's number in each value.

Default rules: a declared primary key or UNIQUE column is unique and a column declared
nullable may be empty; where the source declares no keys, a field named id or ending in
_id is unique, and where it does not say, a field whose name contains "company" may be
empty; every other field must be non-empty. Nullable fields get nulls only with --nulls.

After the output, standard error shows the contract check: "Validation passed" or
"Review contract failures", then Required, Unique and Types (values of the declared kind,
length, bounds and enumeration) as passed/total, then what the contract cannot give, by
name ("level has 127 distinct values; 1000 unique rows were asked for.").

Output is streamed: memory does not grow with the number of records, except for the
uniqueness check, which keeps every distinct value of each unique field (10 to 20 bytes
per value plus the value itself, a UUID in 17 bytes: roughly 35 MB for 1,000,000 UUIDs).
Name no field id or *_id, and leave --unique off, if that matters. For N up to 1000 the text
is byte for byte what the batch window shows for the same source, providers, locale and seed
(with --recipe: for the recipe as the window loads it).

On a terminal, long runs show a progress bar on standard error.

Shards: every value depends only on the seed, the record index, the field and the
provider, so a run can be split across processes or machines with nothing shared. The
K parts of --shard 1/K ... K/K, concatenated in order, are byte for byte the single run:
CSV writes its header in part 1 only (or in none with --no-header), SQL and JSON Lines
have one record per line. JSON and TypeScript parts cannot be concatenated, so --shard
needs --format csv, sql or jsonl. The contract check and --unique cover the part's own
records only. Kubernetes Indexed Job or Slurm array:
  pelto batch schema.sql -n 100000000 -f jsonl --seed 7 \
      --shard $((JOB_COMPLETION_INDEX + 1))/$K -o part-$JOB_COMPLETION_INDEX.jsonl
  pelto batch schema.sql -n 100000000 -f csv --seed 7 \
      --shard $SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT -o part-$SLURM_ARRAY_TASK_ID.csv
(the Slurm array numbered 1-K); then concatenate the parts in index order.

A source without fields exits with status 2.

Examples:
  pelto batch schema.sql --rows 1000 --format sql > seed.sql
  pelto batch dump.sql --table orders --format SQL -o orders.sql
  pelto batch dump.sql --all-tables --rows 1000 --rows orders=5000 -f sql | psql shop
  xclip -o -selection clipboard | pelto batch - --format csv --seed 7
  wl-paste | pelto batch - --format ts
  pelto batch user.ts --set id=uuid --unique id --strict -o users.json
  pelto batch --recipe "Users Dataset Contract" --rows 50000 -o users.csv
)";

// The keys of a nested field are written by fieldJSON and those of "declaration" by
// declarationJSON, both in DeclarationJSON.cpp, so a key renamed there has to be renamed here. The
// declaration part is a summary that groups some members: "lengths" stands for maxLength and
// minLength, "bounds" for minimum and maximum with their exclusive flags, "keys" for isPrimaryKey
// and isUnique. The many double quotes need no escaping in a raw literal, but a closing
// parenthesis directly followed by a double quote would end it early.
constexpr const char* inspectHelp = R"(Usage: pelto inspect [FILE|-] [--table NAME] [--json]

Shows what Pelto reads from a source (FILE, or standard input when "-" or absent): the
detected kind, the table or type name, and per field its name, value kind, source type,
the reader's confidence, the proposed provider and the mapping's confidence. A source of
several tables or types (a dump, a migration, a file of interfaces) shows each of them,
or only the one --table names.

  --table NAME   the table or type to show, as for `pelto batch --table`
  --json         one JSON object: {"inputKind", "tableName", "fields": [{"name",
                 "valueKind", "sourceType", "confidence", "provider",
                 "mappingConfidence", "declaration"}], "declarations": [...]}, with null
                 where a value is absent; the top level is what `pelto batch` would use,
                 "declarations" lists every table or type of the source as {"name",
                 "inputKind", "tableName", "fields"} (empty for a single JSON document).
                 "declaration" is what the source states about the field: "kind",
                 "typeName", lengths, "precision"/"scale", bounds, "isNullable",
                 "isOptional", keys, "defaultValue", "enumValues", "format", "pattern",
                 "typeReference", "references", and "fields" (object members) and
                 "items" (array elements) as {"name", "valueKind", "sourceType",
                 "confidence", "declaration"}, nested as deep as the source
)";

// Status 2 for an unreadable file is exitUsage, the status for bad input, and not the internal
// error 1. The general text gives the same data folder for this file and for custom_mocks.json, so
// moving the folder means editing both texts. The order matters to users of names: when two
// recipes share a name, `pelto batch --recipe` runs the one listed higher, and the id is the way
// to reach the other.
constexpr const char* recipesHelp = R"(Usage: pelto recipes [--json]

Lists the recipes saved with Save Recipe in the batch window, newest first: name,
output format, row count, when it was saved (UTC) and its id. `pelto batch --recipe NAME`
runs one (by name in any letter case, the newest of that name, or by id).

  --json   the recipe file's own JSON (an array of recipes)

The recipes live in $XDG_DATA_HOME/Pelto/batch_recipes.json (~/.local/share/Pelto by
default). A file that cannot be read is reported with status 2 and never rewritten.
)";

// The general text names three ways to write PROVIDER: a built-in's id, a display name, and the
// UUID of a custom provider. This listing is where users find all three, so a column dropped from
// it leaves one form without a place to look it up. The keys of the JSON array are quoted
// literally and must match what the command writes.
constexpr const char* providersHelp = R"(Usage: pelto providers [--json] [--samples]

Lists the registry in its order (by display name): display name, the text id of a
built-in, the UUID, the category, and whether it is built-in or custom.

  --samples   add one sample value of each provider
  --json      an array of {"id", "displayName", "category", "isLocked", "searchTokens"}
)";

// Status 1 means something else here than in the general text: values cannot be typed or no key
// opens the palette, not an internal error. A script can thus read the exit status as a yes or no.
// The five capability names have to match those of the report, so one renamed or added there must
// be changed here too. Without --bind the text promises only a check, so a step that changes key
// bindings belongs behind that option.
constexpr const char* doctorHelp =
    R"(Usage: pelto doctor [--bind]

Checks this desktop session the way the app uses it and prints, for each capability the
palette needs, which way it goes here and why the better ways do not, with what you can
do about it:
  shortcut    the key that opens the palette
  palette     the palette's window and how the keyboard reaches it
  clipboard   putting the value on the clipboard
  typing      pasting it into the application you were using
  restore     giving the clipboard back what it held before

  --bind      where the desktop binds keys to commands itself (sway, GNOME), bind the
              palette's key (Super+Shift+M unless changed) to `pelto palette` there first

Exit status: 0 when values can be typed and a key opens the palette, 1 otherwise.
)";

// One text serves three commands, so helpText tests three names before returning it. The clamping
// works out like this: `open batch 0` asks for 1 record, `open batch 5000` for 1000, and `open
// batch` alone for 10. That range belongs to the batch workspace; batchHelp gives the batch
// command no upper limit, and its promise of text identical to the window's stops at the same
// 1000, so a new limit touches both texts.
constexpr const char* appHelp =
    R"(Usage: pelto palette | pelto open quick | pelto open batch [ROWS] | pelto quit
       pelto open settings

Sends a request to the running desktop app, starting it when none runs (but quit):
  palette           show the palette, or hide it when it is showing
  open quick        show the quick inject workspace
  open batch [ROWS] show the batch workspace with ROWS records (default 10); like the
                    palette's "batch N", a whole number below 1 or above 1000 is clamped
                    to 1 or 1000
  open settings     show the settings window
  quit              quit the app (the way to quit on a desktop without a system tray)

Bind these to keys in your desktop's shortcut settings where global shortcuts are not
available to applications (for example on Wayland).
)";

} // namespace

// Compares the topic with the command names in turn, exactly and with letter case, and returns the
// match as a new string that the caller owns. No topic is an error: a name without a branch, such
// as Gen or a misspelt one, gets the general text. A new command therefore needs both its constant
// and its branch here; forgetting the branch still compiles and runs, but shows the general text
// for it.
std::string helpText(const std::string& topic) {
    if (topic == "gen") {
        return genHelp;
    }
    if (topic == "batch") {
        return batchHelp;
    }
    if (topic == "inspect") {
        return inspectHelp;
    }
    if (topic == "providers") {
        return providersHelp;
    }
    if (topic == "recipes") {
        return recipesHelp;
    }
    if (topic == "doctor") {
        return doctorHelp;
    }
    // For open, the topic is the bare command: its quick, batch and settings forms have no texts
    // of their own, and a topic of "open quick" would miss this test and reach the general text.
    if (topic == "palette" || topic == "open" || topic == "quit") {
        return appHelp;
    }
    // Nothing up to here tells the caller that the topic was unknown, so a caller that wants to
    // reject unknown commands must do so before calling.
    return overview;
}

} // namespace pelto::cli
