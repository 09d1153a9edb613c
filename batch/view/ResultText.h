#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace pelto {

// How the result pane reads the output text. Line breaks are line feed, vertical tab, form
// feed, carriage return, carriage return with line feed (one break), next line (U+0085), line
// separator (U+2028) and paragraph separator (U+2029).

// Where each line of the text starts and how long it is, empty lines kept: "a\n\nb" gives three
// lines "a", "", "b"; the empty text one empty line.
struct LineSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};
std::vector<LineSpan> resultLineSpans(const QString& text);

// The lines themselves.
QStringList splitResultLines(const QString& text);

// Rows of cells, read as CSV: quotation marks enter and leave quoting, a doubled one inside
// quotes is one quotation mark, commas end cells, line breaks end rows (inside quotes they are
// a line feed in the cell). A last unfinished non-empty cell or row with cells is kept.
std::vector<QStringList> readCSVRows(const QString& text);

} // namespace pelto
