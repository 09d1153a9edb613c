/*
 * Keeps the text and its line spans in step: setText() replaces both inside one model reset, so
 * the offsets line() cuts with belong to the stored text, and data() sends text requests for a row
 * through line().
 */
#include "ResultLineModel.h"

namespace pelto {

void ResultLineModel::setText(const QString& text) {
    beginResetModel();
    text_ = text;
    // resultLineSpans() gives one empty line for the empty text, so that case is caught here.
    lines_ = text.isEmpty() ? std::vector<LineSpan>() : resultLineSpans(text);
    endResetModel();
}

QString ResultLineModel::line(int index) const {
    if (index < 0 || index >= int(lines_.size())) {
        return {};
    }
    const LineSpan& span = lines_[std::size_t(index)];
    return text_.mid(span.start, span.length);
}

int ResultLineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(lines_.size());
}

QVariant ResultLineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(lines_.size())) {
        return {};
    }
    switch (role) {
    case lineRole:
    case Qt::DisplayRole:
        return line(index.row());
    case numberRole:
        return index.row() + 1;
    default:
        return {};
    }
}

QHash<int, QByteArray> ResultLineModel::roleNames() const {
    return {{lineRole, "line"}, {numberRole, "number"}};
}

} // namespace pelto
