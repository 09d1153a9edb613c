/*
 * Cuts text into lines and reads CSV text into rows of cells, each in one forward pass. Both
 * passes share one line break test and take a carriage return and its line feed as one break.
 * Spans hold offsets only, so they fit just the text they were computed from.
 */
#include "ResultText.h"

namespace pelto {

namespace {

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u'\u0085':
    case u'\u2028':
    case u'\u2029':
        return true;
    default:
        return false;
    }
}

} // namespace

std::vector<LineSpan> resultLineSpans(const QString& text) {
    std::vector<LineSpan> lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    const QChar* characters = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = characters[i];
        if (!isLineBreak(c)) {
            continue;
        }
        lines.push_back({start, i - start});
        // Without this skip, "a\r\nb" would give an empty line between "a" and "b".
        if (c == u'\r' && i + 1 < size && characters[i + 1] == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    // A text that ends with a line break has no empty line after it.
    if (start < size || lines.empty()) {
        // The empty text gets its one span {0, 0} here; "a\n" adds nothing, as start is then 2,
        // the size.
        lines.push_back({start, size - start});
    }
    return lines;
}

QStringList splitResultLines(const QString& text) {
    QStringList lines;
    for (const LineSpan& span : resultLineSpans(text)) {
        lines.push_back(text.mid(span.start, span.length));
    }
    return lines;
}

std::vector<QStringList> readCSVRows(const QString& text) {
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            if (!quoted) {
                // Quoting may begin inside a cell: ab"c,d" reads as the single cell abc,d.
                quoted = true;
            } else if (i + 1 < size && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == u',' && !quoted) {
            row.push_back(std::move(cell));
            // A moved-from string has unspecified content, so it is cleared before reuse.
            cell.clear();
        } else if (isLineBreak(c)) {
            if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') {
                ++i;
            }
            if (quoted) {
                cell += u'\n';
            } else {
                // Pushed even when empty, so a blank line becomes a row of one empty cell.
                row.push_back(std::move(cell));
                cell.clear();
                rows.push_back(std::move(row));
                row.clear();
            }
        } else {
            cell += c;
        }
    }
    if (!cell.isEmpty()) {
        row.push_back(std::move(cell));
    }
    if (!row.isEmpty()) {
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace pelto
