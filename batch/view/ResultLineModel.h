#pragma once

#include "ResultText.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace pelto {

// The output's lines for a list that makes rows only for what is on screen: setting a text
// records where each line starts, and a line's text is cut out when a row asks for it. Roles:
// "line" (the text) and "number" (1-based).
class ResultLineModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The batch view model owns the lines of its output.")

public:
    enum Role { lineRole = Qt::UserRole + 1, numberRole };

    explicit ResultLineModel(QObject* parent)
        : QAbstractListModel(parent) {}

    // The empty text has no lines at all.
    void setText(const QString& text);
    QString line(int index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QString text_;
    std::vector<LineSpan> lines_;
};

} // namespace pelto
