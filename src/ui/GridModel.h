#pragma once

#include "data/dataset/DataSet.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

namespace wms {

// A mark on a whole row: a colour behind it, and for those who cannot tell
// colours apart an icon on its first column and a text as its tooltip.
struct RowMark {
    QColor background;
    QIcon icon;
    QString text;
};
using RowMarks = std::function<std::optional<RowMark>(int row)>;

struct GridColumn {
    QString field;
    QString header; // empty: the field name
    int width = -1; // pixels; negative: the view's default
    bool readOnly = true;
    bool visible = true;
};

// The rows of a data set that pass its filter, one column per grid column.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    GridModel(DataSet *dataSet, std::vector<GridColumn> columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    void sort(int column, Qt::SortOrder order) override;

    const std::vector<GridColumn> &columns() const { return columns_; }
    void setRowMarks(RowMarks marks);

private:
    int fieldOf(int column) const; // -1 while the data set lacks the field
    void resolveFields();

    QPointer<DataSet> dataSet_;
    std::vector<GridColumn> columns_;
    std::vector<int> fieldIndex_;
    RowMarks rowMarks_;
};

} // namespace wms
