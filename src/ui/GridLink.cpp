#include "ui/GridLink.h"

#include "data/pg/ResultSet.h"
#include "ui/Handlers.h"
#include "ui/MarkedRows.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableView>
#include <string>
#include <unordered_set>

namespace wms {

GridLink::GridLink(QTableView *grid, DataSet *dataSet, std::vector<GridColumn> columns, QObject *parent)
    : QObject(parent), grid_(grid), dataSet_(dataSet), model_(new GridModel(dataSet, std::move(columns), this))
{
    grid->setModel(model_);
    grid->setItemDelegate(new MarkedRows(grid)); // a selected row keeps its mark's colour
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection); // rows to copy; the current one is the record
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setSectionsMovable(true);
    // A click on a header sorts by that column; no order until then.
    grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grid->setSortingEnabled(true);
    // A title shows whole before the first rows arrive too.
    for (int i = 0; i < columnCount(); ++i) {
        if (column(i).width >= 0)
            grid->setColumnWidth(i, std::max(column(i).width, grid->horizontalHeader()->sectionSizeHint(i)));
        grid->setColumnHidden(i, !column(i).visible);
    }
    connectHandler(dataSet, &DataSet::afterScroll, this, &GridLink::followDataSet);
    connectHandler(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &GridLink::followGrid);
    // A reset replaces the selection model's state; put the current row back.
    connect(model_, &QAbstractItemModel::modelReset, this, &GridLink::followDataSet);
    for (int i = 0; i < columnCount(); ++i)
        designedWidths_.push_back(grid->columnWidth(i));
    connect(model_, &QAbstractItemModel::modelReset, this, &GridLink::fitColumnsToFirstRows);
    // A fill in the rows' own order takes the indicator away.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        if (grid_ && dataSet_ && dataSet_->sortField() < 0 && grid_->horizontalHeader()->sortIndicatorSection() >= 0)
            grid_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    });
    connect(model_, &QAbstractItemModel::modelReset, this, &GridLink::rowsShownChanged);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &GridLink::rowsShownChanged);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &GridLink::rowsShownChanged);
    grid->installEventFilter(this);
    focusedSelection_ = grid->palette();
    showFocus(grid->hasFocus());

    if (auto *resultSet = qobject_cast<ResultSet *>(dataSet)) {
        rowsNote_ = new QLabel(grid->viewport());
        rowsNote_->setObjectName(QLatin1String(rowsNoteName()));
        rowsNote_->setWordWrap(true);
        rowsNote_->setMargin(6);
        rowsNote_->setAutoFillBackground(true);
        rowsNote_->hide();
        grid->viewport()->installEventFilter(this);
        connect(resultSet, &ResultSet::rowsStateChanged, this, &GridLink::showRowsState);
    }
}

// The grid that takes the keys shows its selection in the highlight colour;
// the others in a pale grey, so the store keeper sees where the arrows go.
void GridLink::showFocus(bool focused)
{
    QPalette palette = focusedSelection_;
    if (!focused)
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Highlight, QColor(0xd4, 0xd4, 0xd4));
            palette.setColor(group, QPalette::HighlightedText, palette.color(group, QPalette::Text));
        }
    grid_->setPalette(palette);
}

int GridLink::position(const QString &field) const
{
    for (int i = 0; i < columnCount(); ++i)
        if (column(i).field == field)
            return i;
    return -1;
}

QString GridLink::rowCountText(const QString &one, const QString &many) const
{
    if (!dataSet_ || !dataSet_->isOpen())
        return {};
    const QLocale romanian(QLocale::Romanian, QLocale::Romania);
    const int shown = dataSet_->recordCount(), all = int(dataSet_->table().rowCount());
    if (dataSet_->filtered() && !dataSet_->filter().isEmpty())
        return QStringLiteral("%1 din %2").arg(romanian.toString(shown), romanian.toString(all));
    return QStringLiteral("%1 %2").arg(romanian.toString(all), all == 1 ? one : many);
}

void GridLink::setReadingText(const QString &text)
{
    readingText_ = text;
    showRowsState();
}

QString GridLink::rowsNote() const { return rowsNote_ && !rowsNote_->isHidden() ? rowsNote_->text() : QString(); }

void GridLink::showRowsState()
{
    const auto *resultSet = qobject_cast<ResultSet *>(dataSet_.data());
    if (!rowsNote_ || !resultSet)
        return;
    QString text;
    if (resultSet->rowsState() == ResultSet::Rows::Reading)
        text = readingText_;
    else if (const auto &problem = resultSet->rowsProblem(); problem && resultSet->rowsState() == ResultSet::Rows::Failed)
        text = problem->isCancelled() ? QStringLiteral("Citirea a fost anulata.")
                                      : QStringLiteral("Nu s-au putut citi: %1").arg(problem->message());
    rowsNote_->setText(text);
    rowsNote_->setToolTip(text);
    rowsNote_->setVisible(!text.isEmpty());
    // A label painted over the cells is no part of the grid to a screen
    // reader: the grid's description says it (and tells of its change).
    if (grid_ && grid_->accessibleDescription() != text)
        grid_->setAccessibleDescription(text);
    placeRowsNote();
}

void GridLink::placeRowsNote()
{
    if (!rowsNote_ || rowsNote_->isHidden())
        return;
    const int width = rowsNote_->parentWidget()->width();
    rowsNote_->setGeometry(0, 0, width, rowsNote_->heightForWidth(width));
    rowsNote_->raise();
}

// On the first fill, a column is at least as wide as its title and as the
// widest of the first rows' values, so dates and codes show whole; the
// designed width is the least, and a width the user set stays.
void GridLink::fitColumnsToFirstRows()
{
    if (designedWidths_.empty() || !grid_ || model_->rowCount() == 0)
        return;
    const std::vector<int> designed = std::exchange(designedWidths_, {});
    constexpr int firstRows = 50;
    QHeaderView *header = grid_->horizontalHeader();
    const int rows = std::min(model_->rowCount(), firstRows);
    QStyleOptionViewItem option;
    option.initFrom(grid_->viewport());
    option.font = grid_->font();
    for (int c = 0; c < columnCount(); ++c) {
        if (grid_->columnWidth(c) != designed[size_t(c)])
            continue;
        int width = std::max(designed[size_t(c)], header->sectionSizeHint(c));
        for (int r = 0; r < rows; ++r)
            width = std::max(width, grid_->itemDelegate()->sizeHint(option, model_->index(r, c)).width() + 2);
        grid_->setColumnWidth(c, width);
    }
}

namespace {

// A row's key as the bytes of its values, equal exactly when the values are,
// so that each row of a refresh is looked up among the selected in one step.
// Written over key, whose room serves row after row.
void keyBytes(const DataSet &dataSet, int row, const std::vector<int> &columns, std::string &key)
{
    key.clear();
    const uint32_t at = dataSet.tableRow(row);
    const auto add = [&key](const auto value) { key.append(reinterpret_cast<const char *>(&value), sizeof value); };
    for (const int c : columns) {
        const Column &column = dataSet.table().column(c);
        if (column.isNull(at)) {
            key += '\0';
            continue;
        }
        key += '\1';
        switch (column.kind()) {
        case FieldKind::Integer:
        case FieldKind::Date: add(column.int32At(at)); break;
        case FieldKind::BigInt:
        case FieldKind::DateTime: add(column.int64At(at)); break;
        case FieldKind::Float: add(column.floatAt(at) + 0.0); break; // -0 is 0
        case FieldKind::Boolean: add(column.boolAt(at)); break;
        case FieldKind::Text:
        case FieldKind::LongText:
            add(uint32_t(column.textAt(at).size()));
            key += column.textAt(at);
            break;
        }
    }
}

} // namespace

void GridLink::keepViewAcross(const QStringList &keyFields, const std::function<void()> &change)
{
    std::vector<int> keyColumns;
    for (const QString &f : keyFields)
        keyColumns.push_back(dataSet_->fieldIndex(f));
    // The selected rows read off the selection's ranges: asking the model
    // row by row (selectedRows) costs a call for every cell.
    const QItemSelectionModel *selectionModel = grid_->selectionModel();
    const int lastColumn = model_->columnCount() - 1;
    std::unordered_set<std::string> selected;
    std::string key;
    for (const QItemSelectionRange &range : selectionModel->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            if ((range.left() == 0 && range.right() == lastColumn) || selectionModel->isRowSelected(row, {})) {
                keyBytes(*dataSet_, row, keyColumns, key);
                selected.insert(key);
            }
    const int across = grid_->horizontalScrollBar()->value(), down = grid_->verticalScrollBar()->value();

    change();

    // A run of selected rows is one range: many single rows would make every
    // later look at the selection, a paint or the next refresh, go through them all.
    QItemSelection selection;
    const int rows = selected.empty() ? 0 : model_->rowCount();
    const auto wasSelected = [&](int row) {
        keyBytes(*dataSet_, row, keyColumns, key);
        return selected.contains(key);
    };
    for (int row = 0, runStart = -1; row <= rows; ++row) {
        const bool kept = row < rows && wasSelected(row);
        if (kept && runStart < 0)
            runStart = row;
        if (!kept && runStart >= 0) {
            selection.select(model_->index(runStart, 0), model_->index(row - 1, lastColumn));
            runStart = -1;
        }
    }
    grid_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    grid_->horizontalScrollBar()->setValue(across);
    grid_->verticalScrollBar()->setValue(down);
}

bool GridLink::eventFilter(QObject *watched, QEvent *event)
{
    if (rowsNote_ && watched == rowsNote_->parentWidget() && event->type() == QEvent::Resize)
        placeRowsNote();
    if (watched == grid_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        showFocus(event->type() == QEvent::FocusIn);
    // The view alone would copy only the current cell.
    if (watched == grid_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        if (event->type() == QEvent::KeyPress)
            QGuiApplication::clipboard()->setText(selectionAsText());
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QString GridLink::selectionAsText() const
{
    if (!grid_ || !dataSet_ || !dataSet_->isOpen())
        return {};
    const QHeaderView *header = grid_->horizontalHeader();
    std::vector<int> shown; // grid columns in the order the user sees them
    for (int visual = 0; visual < header->count(); ++visual) {
        const int c = header->logicalIndex(visual);
        if (!grid_->isColumnHidden(c))
            shown.push_back(c);
    }
    const auto cell = [](QString text) { return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')); };
    QStringList lines, titles;
    for (const int c : shown)
        titles << cell(model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    lines << titles.join(QLatin1Char('\t'));
    QModelIndexList selected = grid_->selectionModel()->selectedRows();
    std::sort(selected.begin(), selected.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (const QModelIndex &index : std::as_const(selected)) {
        QStringList values;
        for (const int c : shown) {
            const int field = dataSet_->table().indexOf(column(c).field);
            values << (field < 0 ? QString() : cell(dataSet_->displayText(index.row(), field)));
        }
        lines << values.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void GridLink::followDataSet()
{
    if (syncing_ || !grid_ || !dataSet_)
        return;
    const int row = dataSet_->recNo();
    const QModelIndex current = grid_->currentIndex();
    if (row < 0 || (current.isValid() && current.row() == row))
        return;
    const QScopedValueRollback syncing(syncing_, true);
    const QModelIndex index = model_->index(row, current.isValid() ? current.column() : 0);
    grid_->setCurrentIndex(index);
    grid_->scrollTo(index); // the record kept through a filter or a sort may lie out of sight
}

void GridLink::followGrid()
{
    if (syncing_ || !grid_ || !dataSet_)
        return;
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid())
        return;
    // A detail that follows may fail or be cancelled: the flag must not stay set.
    const QScopedValueRollback syncing(syncing_, true);
    dataSet_->moveTo(current.row());
}

void GridLink::hideColumn(int position) { grid_->setColumnHidden(position, true); }
void GridLink::showColumn(int position) { grid_->setColumnHidden(position, false); }
bool GridLink::isColumnVisible(int position) const { return !grid_->isColumnHidden(position); }

} // namespace wms
