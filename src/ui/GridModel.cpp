/*
 * Shows a data set's records as table rows, one column per GridColumn, with each column tied to a
 * field index looked up by name. The data set's aboutToReset and reset signals bracket a model
 * reset, and the field indexes are looked up again between them. A changed record repaints its
 * row. Cells read the data set's display text and values, and an optional row-mark function
 * supplies the background, tooltip, accessible description and first-column icon. Sorting and
 * edits go to the data set inside runHandler, so their errors are reported instead of reaching the
 * view.
 */
#include "ui/GridModel.h"

#include "ui/Handlers.h"

#include <QBrush>

namespace wms {

GridModel::GridModel(DataSet *dataSet, std::vector<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), dataSet_(dataSet), columns_(std::move(columns))
{
    // Resolved here and again on every reset, so fieldIndex_ holds one entry per column.
    resolveFields();
    // The view must hear beginResetModel before the rows change; the matching end comes only after
    // the fields are resolved again.
    connect(dataSet, &DataSet::aboutToReset, this, [this] { beginResetModel(); });
    connect(dataSet, &DataSet::reset, this, [this] {
        resolveFields();
        endResetModel();
    });
    // A change in one record repaints every column of its row.
    connect(dataSet, &DataSet::rowChanged, this, [this](int row) {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void GridModel::resolveFields()
{
    fieldIndex_.clear();
    // A column whose field the table lacks, or every column when there is no data set, gets -1:
    // data shows nothing in it and flags leave it read-only.
    for (const auto &c : columns_)
        fieldIndex_.push_back(dataSet_ ? dataSet_->table().indexOf(c.field) : -1);
}

int GridModel::fieldOf(int column) const { return fieldIndex_[size_t(column)]; }

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !dataSet_ ? 0 : dataSet_->recordCount();
}

int GridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

void GridModel::setRowMarks(RowMarks marks)
{
    rowMarks_ = std::move(marks);
    // Any row may change its look, so the whole table is announced; with no rows the range would
    // be empty and nothing is sent.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || !dataSet_)
        return {};
    // Marks answer these roles before the field values do, and the icon only in column 0; a row
    // the function leaves unmarked gets an empty value here, not the field's.
    if (rowMarks_ && (role == Qt::BackgroundRole || role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole
                      || (role == Qt::DecorationRole && index.column() == 0))) {
        const std::optional<RowMark> mark = rowMarks_(index.row());
        if (!mark)
            return {};
        if (role == Qt::BackgroundRole)
            return QBrush(mark->background);
        if (role == Qt::DecorationRole)
            return mark->icon;
        return mark->text;
    }
    const int field = fieldOf(index.column());
    if (field < 0)
        return {};
    // A Boolean field shows a check box only: no display text, and a null value counts as
    // unchecked.
    const bool isBool = dataSet_->fields()[size_t(field)].kind == FieldKind::Boolean;
    switch (role) {
    case Qt::DisplayRole:
        return isBool ? QVariant() : QVariant(dataSet_->displayText(index.row(), field));
    case Qt::EditRole: return dataSet_->valueAt(index.row(), field);
    case Qt::CheckStateRole: {
        if (!isBool)
            return {};
        const QVariant v = dataSet_->valueAt(index.row(), field);
        return v.isValid() && v.toBool() ? Qt::Checked : Qt::Unchecked;
    }
    default: return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::InitialSortOrderRole)
        return Qt::AscendingOrder; // a first click sorts ascending, the next descending
    if (role != Qt::DisplayRole)
        return {};
    // Row numbers start at 1, so section 0 shows 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    const auto &c = columns_[size_t(section)];
    return c.header.isEmpty() ? c.field : c.header;
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const int field = index.isValid() ? fieldOf(index.column()) : -1;
    // Editable only when the field exists and both the grid column and the data set's field allow
    // edits.
    if (field >= 0 && !columns_[size_t(index.column())].readOnly && !dataSet_->fields()[size_t(field)].readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    if (!dataSet_)
        return;
    // A column out of range sorts by -1, as does a column whose field is missing.
    runHandler([&] { dataSet_->sortBy(column >= 0 && column < columnCount() ? fieldOf(column) : -1, order); });
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // Called by the view's editor: an error is reported here, and an edit that
    // cannot be stored is undone, so the grid stays usable.
    return runHandler([&] {
        // The edited row is made current first, since setValue takes only a field name and a
        // value.
        dataSet_->moveTo(index.row());
        dataSet_->edit();
        try {
            dataSet_->setValue(dataSet_->fields()[size_t(fieldOf(index.column()))].name, value);
            dataSet_->post();
        } catch (...) {
            // A failed set or post cancels the edit and throws again, so runHandler reports it and
            // setData returns false.
            dataSet_->cancel();
            throw;
        }
    });
}

} // namespace wms
