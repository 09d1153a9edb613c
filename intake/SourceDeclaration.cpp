#include "SourceDeclaration.h"

#include "ClipboardParser.h"
#include "SQLCreateTableParser.h"
#include "engine/Text.h"

#include <algorithm>

namespace pelto {

namespace {

// Plain ASCII ranges do not depend on the locale and accept negative char values. A byte of a
// non-ASCII letter is no word character, so it ends a word.
bool isWordCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// ASCII letters compared without regard to case: the keywords looked for are ASCII, and a
// dump holds many statements to look at.
bool sameLetters(std::string_view text, std::string_view upperWord) {
    // Only text is folded, so upperWord must be in upper case. The size test comes first because
    // std::equal reads as many characters of upperWord as text has.
    return text.size() == upperWord.size() &&
           std::equal(text.begin(), text.end(), upperWord.begin(), [](char c, char upper) {
               return (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) == upper;
           });
}

// The character after the word must not continue it: "CREATE TABLE" starts with CREATE, "CREATED"
// and "CREATE_LOG" do not.
bool startsWithWord(std::string_view text, std::string_view upperWord) {
    return text.size() >= upperWord.size() &&
           sameLetters(text.substr(0, upperWord.size()), upperWord) &&
           (text.size() == upperWord.size() || !isWordCharacter(text[upperWord.size()]));
}

std::string_view afterSpaces(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) {
        ++i;
    }
    return text.substr(i);
}

// One statement with its comments blanked out, and where the parenthesis that closes its
// first top-level "(" ends.
struct Statement {
    std::string text;
    // An offset into this struct's text, not into the source, since blanked comments shift
    // positions. It stays npos while no top-level parenthesis has closed.
    std::size_t columnsEnd = std::string::npos;
};

// Where a quoted run that opens at `start` ends (just past its closing quote, or the end of
// the text). Inside '…' a backslash escapes the next character, as MySQL writes a quote in
// a string; a doubled quote is read as two runs, which comes to the same.
std::size_t quotedEnd(std::string_view text, std::size_t start) {
    const char quote = text[start];
    for (std::size_t i = start + 1; i < text.size(); ++i) {
        if (text[i] == '\\' && quote == '\'') {
            // Steps over the escaped character, so in 'it\'s' the middle quote does not end the
            // run.
            ++i;
        } else if (text[i] == quote) {
            return i + 1;
        }
    }
    return text.size();
}

// A PostgreSQL dollar quote ($$…$$ or $tag$…$tag$) opening at `start`: where it ends, or npos
// when no dollar quote opens there.
std::size_t dollarQuotedEnd(std::string_view text, std::size_t start) {
    // A "$" inside an identifier, as in a$b$c, opens no quote.
    if (start > 0 && isWordCharacter(text[start - 1])) {
        return std::string_view::npos;
    }
    std::size_t i = start + 1;
    // A tag cannot begin with a digit, so for the parameter $1 the index stays on "1", which is
    // not the second "$", and npos comes back.
    if (i < text.size() && (isWordCharacter(text[i]) && !(text[i] >= '0' && text[i] <= '9'))) {
        while (i < text.size() && isWordCharacter(text[i])) {
            ++i;
        }
    }
    if (i >= text.size() || text[i] != '$') {
        return std::string_view::npos;
    }
    // The tag keeps both dollar signs, so a body opened by $fn$ runs past any $$ inside it and
    // ends only at the next $fn$.
    const std::string_view tag = text.substr(start, i + 1 - start);
    const std::size_t close = text.find(tag, i + 1);
    // An unclosed quote takes the rest of the text.
    return close == std::string_view::npos ? text.size() : close + tag.size();
}

// Past the data lines of a COPY … FROM stdin block, which end with a line "\.".
std::size_t afterCopyData(std::string_view text, std::size_t position) {
    for (;;) {
        // The position starts just behind the statement's ";", so the rest of that line is passed
        // over before the first data line is tested.
        const std::size_t newline = text.find('\n', position);
        if (newline == std::string_view::npos) {
            return text.size();
        }
        const std::size_t line = newline + 1;
        // The marker must fill its line: a data line that merely begins with "\." does not end the
        // block. The end-of-text test guards the index after it.
        if (text.substr(line).starts_with("\\.") &&
            (line + 2 == text.size() || text[line + 2] == '\n' || text[line + 2] == '\r')) {
            return line + 2;
        }
        position = line;
    }
}

bool isCopyFromStdin(std::string_view statement) {
    statement = trimmed(statement);
    constexpr std::string_view tail = "FROM STDIN";
    // The tail must end the statement, as in "COPY users (id, name) FROM stdin"; the size test
    // keeps the subtraction from wrapping.
    return startsWithWord(statement, "COPY") && statement.size() >= tail.size() &&
           sameLetters(statement.substr(statement.size() - tail.size()), tail);
}

std::vector<Statement> sqlStatements(std::string_view text) {
    std::vector<Statement> statements;
    Statement current;
    std::size_t depth = 0;
    bool opened = false;
    const auto finish = [&] {
        if (!trimmed(current.text).empty()) {
            statements.push_back(std::move(current));
        }
        // Besides emptying the moved-from text, this clears columnsEnd, which would otherwise
        // carry over into the next statement.
        current = Statement{};
        depth = 0;
        opened = false;
    };
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("--")) {
            const std::size_t end = text.find('\n', i);
            i = end == std::string_view::npos ? text.size() : end;
            current.text.push_back(' ');
            continue;
        }
        if (rest.starts_with("/*")) {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? text.size() : end + 2;
            current.text.push_back(' ');
            continue;
        }
        std::size_t quoted = std::string_view::npos;
        if (c == '\'' || c == '"' || c == '`') {
            quoted = quotedEnd(text, i);
        } else if (c == '$') {
            quoted = dollarQuotedEnd(text, i);
        }
        if (quoted != std::string_view::npos) {
            // Quoted runs are copied whole, so a ";", "--" or parenthesis inside them reaches none
            // of the tests below.
            current.text.append(text.substr(i, quoted - i));
            i = quoted;
            continue;
        }
        if (c == ';' && depth == 0) {
            // Must be asked before finish() clears the statement. COPY data is not SQL, and a
            // quote or ";" in it would upset the split.
            const bool copy = isCopyFromStdin(current.text);
            finish();
            i = copy ? afterCopyData(text, i + 1) : i + 1;
            continue;
        }
        current.text.push_back(c);
        ++i;
        if (c == '(') {
            opened = true;
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
            // In "t (price DECIMAL(10,2)) PARTITION BY (id)" the first ")" brings depth to 1 and
            // the second to 0, which sets the end. The last one also reaches 0, but the end is
            // already set.
            if (depth == 0 && opened && current.columnsEnd == std::string::npos) {
                current.columnsEnd = current.text.size();
            }
        }
    }
    // The last statement may lack its ";".
    finish();
    return statements;
}

bool isCreateTable(std::string_view words) {
    if (!startsWithWord(words, "CREATE")) {
        return false;
    }
    words = afterSpaces(words.substr(6));
    // CREATE [UNLOGGED | TEMPORARY | TEMP] TABLE: the table's columns are the same.
    for (std::string_view word : {"UNLOGGED", "TEMPORARY", "TEMP"}) {
        if (startsWithWord(words, word)) {
            words = afterSpaces(words.substr(word.size()));
        }
    }
    return startsWithWord(words, "TABLE");
}

std::vector<SourceDeclaration> tableDeclarations(std::string_view text,
                                                 std::vector<std::string>* notes = nullptr) {
    std::vector<SourceDeclaration> tables;
    const auto statements = sqlStatements(text);
    SQLContext context;
    bool mysql = false;
    bool sqlite = false;
    bool postgresql = false;
    for (const auto& statement : statements) {
        switch (SQLCreateTableParser::inferDialect(statement.text)) {
        case SQLDialect::mysql:
            mysql = true;
            break;
        case SQLDialect::sqlite:
            sqlite = true;
            break;
        case SQLDialect::postgresql:
            postgresql = true;
            break;
        case SQLDialect::ansi:
            break;
        }
    }
    context.dialect = mysql        ? SQLDialect::mysql
                      : sqlite     ? SQLDialect::sqlite
                      : postgresql ? SQLDialect::postgresql
                                   : SQLDialect::ansi;
    const SQLCreateTableParser parser;
    std::vector<ParsedSchema> schemas;
    std::vector<std::string> altered; // tables altered before, or without, being created
    for (const auto& statement : statements) {
        const std::string_view words = trimmed(statement.text);
        if (auto enumType = SQLCreateTableParser::readEnumType(words)) {
            context.enumTypes.push_back(std::move(*enumType));
            continue;
        }
        if (auto domain = SQLCreateTableParser::readDomain(words)) {
            context.domains.push_back(std::move(*domain));
            continue;
        }
        if (startsWithWord(words, "ALTER")) {
            // Only statements that add to a table say it is one (pg_dump also writes
            // ALTER TABLE … OWNER TO for sequences and views).
            if (!SQLCreateTableParser::applyAlterTable(words, schemas) && notes &&
                uppercased(words).find(" ADD ") != std::string::npos) {
                if (auto name = SQLCreateTableParser::alteredTable(words);
                    name && std::find(altered.begin(), altered.end(), *name) == altered.end()) {
                    altered.push_back(*name);
                }
            }
            continue;
        }
        if (notes && startsWithWord(words, "CREATE") &&
            startsWithWord(afterSpaces(words.substr(6)), "EXTENSION")) {
            notes->push_back("the source creates an extension (" + std::string(words) +
                             "); its tables are the extension's and are not generated");
            continue;
        }
        if (!isCreateTable(words) || statement.columnsEnd == std::string::npos) {
            continue;
        }
        std::string declaration(
            trimmed(std::string_view(statement.text).substr(0, statement.columnsEnd)));
        declaration += ";";
        std::string readable = declaration;
        if (!startsWithWord(afterSpaces(std::string_view(readable).substr(6)), "TABLE")) {
            // CREATE UNLOGGED TABLE …: read as CREATE TABLE ….
            std::string_view rest = afterSpaces(std::string_view(readable).substr(6));
            rest = afterSpaces(rest.substr(rest.find_first_of(" \t\r\n")));
            readable = "CREATE " + std::string(rest);
        }
        auto schema = parser.parse(readable, context);
        if (schema && !schema->fields.empty()) {
            const std::string name = (schema->schemaName ? *schema->schemaName + "." : "") +
                                     schema->tableName.value_or("");
            tables.push_back({name, ParsedInputKind::sqlCreateTable, std::move(readable), {}});
            schemas.push_back(std::move(*schema));
        }
    }
    for (std::size_t t = 0; t < tables.size(); ++t) {
        tables[t].schema = std::move(schemas[t]);
    }
    for (const auto& name : altered) {
        const bool created = std::any_of(tables.begin(), tables.end(), [&](const auto& table) {
            return caseFolded(table.name) == caseFolded(name) ||
                   caseFolded(table.name.substr(table.name.rfind('.') + 1)) == caseFolded(name);
        });
        if (!created && notes) {
            notes->push_back("the source alters " + name +
                             " but does not create it: the table is skipped");
        }
    }
    return tables;
}

// Where the brace that opens at `open` is closed (npos when it never is); strings and
// comments may hold braces.
std::size_t closingBrace(std::string_view text, std::size_t open) {
    // The caller passes the position of a "{", so depth is at least 1 before any "}" lowers it.
    std::size_t depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("//")) {
            i = text.find('\n', i);
            if (i == std::string_view::npos) {
                return i;
            }
        } else if (rest.starts_with("/*")) {
            i = text.find("*/", i + 2);
            if (i == std::string_view::npos) {
                return i;
            }
            // Moves from the "*" to the "/" of the closing mark; the loop's own step then leaves
            // the comment.
            ++i;
        } else if (c == '\'' || c == '"' || c == '`') {
            // Stops on the closing quote, or at or past the end of the text, where the outer loop
            // ends too. A backslash skips the character after it.
            for (++i; i < text.size() && text[i] != c; ++i) {
                i += text[i] == '\\' ? 1 : 0;
            }
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

// Zero means that no name starts here, as with a leading digit; "$" counts as a name character.
std::size_t nameLength(std::string_view text) {
    std::size_t i = 0;
    const auto nameCharacter = [](char c) { return isWordCharacter(c) || c == '$'; };
    if (text.empty() || !nameCharacter(text[0]) || (text[0] >= '0' && text[0] <= '9')) {
        return 0;
    }
    while (i < text.size() && nameCharacter(text[i])) {
        ++i;
    }
    return i;
}

// Where the body of the declaration whose name ends at `position` opens: the first "{" of an
// interface or class before any ";", or the "{" right after the "=" of an object type. It is
// looked for on the declaration's line and the next one only, which keeps a file of many
// bodiless declarations from being read over and over.
std::size_t bodyStart(std::string_view text, std::size_t position, bool typeAlias) {
    // The first search ends the declaration's line, the second the next one, so a brace on its own
    // line is found. A missing newline gives npos, which min turns into the text's size. Only the
    // tail is cut off, so offsets remain valid for the caller.
    std::size_t end = text.find('\n', position);
    end = end == std::string_view::npos ? text.size() : text.find('\n', end + 1);
    text = text.substr(0, std::min(end, text.size()));
    if (!typeAlias) {
        const std::size_t brace = text.find_first_of("{;", position);
        return brace != std::string_view::npos && text[brace] == '{' ? brace
                                                                     : std::string_view::npos;
    }
    // Counts open angle brackets so that the "=" of a type parameter's default is passed over: in
    // "type Box<T = string> = {" the first "=" is met at 1, the second at 0.
    std::size_t angle = 0;
    for (std::size_t i = position; i < text.size(); ++i) {
        const char c = text[i];
        angle += c == '<' ? 1 : 0;
        angle -= c == '>' && angle > 0 ? 1 : 0;
        if (c == '=' && angle == 0) {
            // Only white space may stand between "=" and "{", so "type Id = string" has no body.
            const std::size_t brace = text.find_first_not_of(" \t\r\n", i + 1);
            return brace != std::string_view::npos && text[brace] == '{' ? brace
                                                                         : std::string_view::npos;
        }
        if (c == ';' || c == '{') {
            return std::string_view::npos;
        }
    }
    return std::string_view::npos;
}

std::vector<SourceDeclaration> typeDeclarations(std::string_view text) {
    std::vector<SourceDeclaration> types;
    const ClipboardParser parser;
    static constexpr std::string_view modifiers[] = {"export", "default", "declare", "abstract"};
    static constexpr std::string_view keywords[] = {"interface", "type", "class"};
    for (std::size_t lineStart = 0; lineStart < text.size();) {
        const std::size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
        std::size_t next = lineEnd + 1;
        std::string_view line = afterSpaces(text.substr(lineStart, lineEnd - lineStart));
        for (bool removed = true; removed;) {
            removed = false;
            for (std::string_view modifier : modifiers) {
                if (line.starts_with(modifier) && line.size() > modifier.size() &&
                    isSpace(line[modifier.size()])) {
                    line = afterSpaces(line.substr(modifier.size()));
                    removed = true;
                }
            }
        }
        for (std::string_view keyword : keywords) {
            if (!line.starts_with(keyword) || line.size() == keyword.size() ||
                !isSpace(line[keyword.size()])) {
                continue;
            }
            const std::string_view named = afterSpaces(line.substr(keyword.size()));
            const std::size_t length = nameLength(named);
            if (length == 0) {
                break;
            }
            const auto nameEnd = static_cast<std::size_t>(named.data() - text.data()) + length;
            const std::size_t open = bodyStart(text, nameEnd, keyword == "type");
            if (open == std::string_view::npos) {
                break;
            }
            const std::size_t close = closingBrace(text, open);
            if (close == std::string_view::npos) {
                // Nothing after an unclosed body closes either: no reading it again.
                return types;
            }
            std::string declaration(text.substr(lineStart, close + 1 - lineStart));
            const auto schema = parser.parse(declaration);
            if (schema.inputKind == ParsedInputKind::typeScriptShape && !schema.fields.empty()) {
                types.push_back({std::string(named.substr(0, length)),
                                 ParsedInputKind::typeScriptShape,
                                 std::move(declaration),
                                 {}});
            }
            next = std::min(text.find('\n', close), text.size()) + 1;
            break;
        }
        lineStart = next;
    }
    return types;
}

} // namespace

std::vector<std::string> sqlSourceNotes(std::string_view text) {
    std::vector<std::string> notes;
    tableDeclarations(ClipboardParser::contentOf(text), &notes);
    return notes;
}

std::vector<SourceDeclaration> sourceDeclarations(std::string_view text) {
    text = ClipboardParser::contentOf(text);
    auto tables = tableDeclarations(text);
    // One list never mixes the two kinds: a single readable table is enough to leave the types
    // out.
    return tables.empty() ? typeDeclarations(text) : tables;
}

} // namespace pelto
