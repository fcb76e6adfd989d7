#include "data/dataset/DataSet.h"

#include "data/dataset/Job.h"
#include "data/table/Error.h"
#include "data/table/RowOrder.h"
#include "data/table/TextForms.h"

namespace wms {

namespace {

// Giving the rows of a large read back to the system takes tens of
// milliseconds (every page of every column): a job of its own does it, so
// that the window shows the new rows at once. Small tables go here and now.
void letGoOf(Table rows)
{
    constexpr size_t freedHere = size_t(8) << 20;
    if (rows.memoryBytes() < freedHere)
        return;
    Job drop(QString(), [rows = std::make_shared<Table>(std::move(rows))](JobState &) { Table gone = std::move(*rows); });
    drop.start(); // and left to end by itself
}

} // namespace

DataSet::DataSet(QObject *parent) : QObject(parent) {}

int DataSet::fieldIndex(const QString &name) const
{
    const int i = table_.indexOf(name);
    if (i < 0)
        throw Error(QStringLiteral("Field '%1' not found").arg(name));
    return i;
}

int DataSet::recordCount() const
{
    if (!isOpen())
        return 0;
    return allRows_ ? int(table_.rowCount()) : int(visible_.size());
}

void DataSet::setState(State s)
{
    if (state_ == s)
        return;
    state_ = s;
    emit stateChanged();
}

void DataSet::close()
{
    emit aboutToReset();
    letGoOf(std::exchange(table_, Table(table_.fields())));
    pending_.clear();
    visible_.clear();
    allRows_ = true;
    current_ = -1;
    setState(State::Inactive);
    emit reset();
}

void DataSet::setRows(Table table, int keepTableRow, int fallbackPosition, Sort sort)
{
    if (sort == Sort::Reset || sortField_ >= table.columnCount())
        sortField_ = -1;
    // Check the filter against the new fields before anything changes.
    std::vector<uint32_t> rows = arranged(selectRows(table), table);
    emit aboutToReset();
    letGoOf(std::exchange(table_, std::move(table)));
    pending_.clear();
    allRows_ = !filterInForce() && sortField_ < 0;
    visible_ = std::move(rows);
    setState(State::Browse);
    current_ = positionOf(keepTableRow, fallbackPosition);
    emit reset();
    scrolled(true);
}

void DataSet::scrolled(bool rowsNew)
{
    emit afterScroll();
    // Details run here rather than from the signal, so that an error of
    // theirs reaches whoever moved this data set.
    for (const QPointer<DataSet> &detail : std::vector(details_))
        if (detail)
            detail->followMaster(rowsNew);
}

void DataSet::addDetail(DataSet *detail) { details_.emplace_back(detail); }

void DataSet::removeDetail(DataSet *detail)
{
    std::erase_if(details_, [detail](const QPointer<DataSet> &d) { return !d || d == detail; });
}

// The filter bound to these fields; bound again only when they, the case
// switch or the locale changed since. Throws when the fields cannot take it.
const BoundFilter &DataSet::boundFilter(const FieldDefs &fields)
{
    if (!boundFilter_ || !boundFilter_->boundTo(fields, caseInsensitive_, QLocale()))
        boundFilter_ = filterExpr_.bind(fields, caseInsensitive_);
    return *boundFilter_;
}

std::vector<uint32_t> DataSet::selectRows(const Table &table)
{
    return filterInForce() ? boundFilter(table.fields()).select(table) : std::vector<uint32_t>{};
}

void DataSet::applyFilter(int keepTableRow) { showRows(selectRows(table_), keepTableRow); }

int DataSet::currentTableRow() const { return current_ >= 0 ? int(tableRow(current_)) : -1; }

// The rows that pass, in the chosen column's order when there is one.
std::vector<uint32_t> DataSet::arranged(std::vector<uint32_t> rows, const Table &table) const
{
    if (sortField_ < 0)
        return rows;
    if (!filterInForce()) { // every row passes
        rows.resize(table.rowCount());
        for (uint32_t i = 0; i < rows.size(); ++i)
            rows[i] = i;
    }
    sortRows(rows, table.column(sortField_), sortOrder_);
    return rows;
}

void DataSet::sortBy(int field, Qt::SortOrder order)
{
    if (field == sortField_ && (field < 0 || order == sortOrder_))
        return;
    if (field >= int(fields().size()))
        throw Error(QStringLiteral("No field %1 to sort by").arg(field));
    if (state_ == State::Edit || state_ == State::Insert)
        post();
    sortField_ = field;
    sortOrder_ = order;
    if (isOpen()) // the current record stays on its row of data
        applyFilter(currentTableRow());
}

void DataSet::showRows(std::vector<uint32_t> rows, int keepTableRow)
{
    emit aboutToReset();
    allRows_ = !filterInForce() && sortField_ < 0;
    visible_ = arranged(std::move(rows), table_);
    current_ = positionOf(keepTableRow, 0);
    emit reset();
    scrolled();
}

int DataSet::positionOf(int keepTableRow, int fallbackPosition) const
{
    const int count = recordCount();
    if (count == 0)
        return -1;
    if (keepTableRow >= 0 && allRows_ && keepTableRow < count)
        return keepTableRow;
    if (keepTableRow >= 0 && sortField_ >= 0) {
        const auto it = std::find(visible_.begin(), visible_.end(), uint32_t(keepTableRow));
        if (it != visible_.end())
            return int(it - visible_.begin());
    } else if (keepTableRow >= 0 && !allRows_) {
        const auto it = std::lower_bound(visible_.begin(), visible_.end(), uint32_t(keepTableRow));
        if (it != visible_.end() && *it == uint32_t(keepTableRow))
            return int(it - visible_.begin());
    }
    return std::clamp(fallbackPosition, 0, count - 1);
}

void DataSet::moveTo(int row)
{
    const int count = recordCount();
    if (count == 0)
        return;
    row = std::clamp(row, 0, count - 1);
    if (row == current_)
        return;
    if (state_ == State::Edit || state_ == State::Insert)
        post();
    current_ = row;
    scrolled();
}

QVariant DataSet::value(int column) const
{
    if (!pending_.empty() && pending_[size_t(column)])
        return *pending_[size_t(column)];
    if (state_ == State::Insert || current_ < 0)
        return {};
    return table_.column(column).value(tableRow(current_));
}

QString DataSet::displayText(int row, int column) const
{
    return wms::displayText(table_.column(column), tableRow(row));
}

void DataSet::edit()
{
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    if (!isOpen())
        throw Error(QStringLiteral("Cannot edit a closed data set"));
    if (current_ < 0)
        throw Error(QStringLiteral("No current record to edit"));
    pending_.assign(fields().size(), std::nullopt);
    setState(State::Edit);
}

void DataSet::append()
{
    if (!isOpen())
        throw Error(QStringLiteral("Cannot append to a closed data set"));
    if (state_ == State::Edit || state_ == State::Insert)
        post();
    pending_.assign(fields().size(), std::nullopt);
    setState(State::Insert);
}

void DataSet::requireEditing(const char *action) const
{
    if (state_ != State::Edit && state_ != State::Insert)
        throw Error(QStringLiteral("Cannot %1: the data set is not in edit or insert mode").arg(QLatin1String(action)));
}

void DataSet::setValue(const QString &name, const QVariant &value)
{
    requireEditing("set a value");
    const int col = fieldIndex(name);
    const FieldDef &f = fields()[size_t(col)];
    if (f.readOnly)
        throw Error(QStringLiteral("Field '%1' cannot be modified").arg(f.name));
    // Convert now, so that a wrong value fails here and not at post.
    Column scratch(f.kind);
    scratch.appendNull();
    scratch.setValue(0, value);
    pending_[size_t(col)] = scratch.value(0);
}

void DataSet::post()
{
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    std::vector<int> columns;
    std::vector<QVariant> values;
    for (size_t c = 0; c < pending_.size(); ++c)
        if (pending_[c]) {
            columns.push_back(int(c));
            values.push_back(*pending_[c]);
        }
    auto requireValue = [&](size_t c, const QVariant &v) {
        if (fields()[c].required && !v.isValid())
            throw Error(QStringLiteral("Field '%1' must have a value").arg(fields()[c].name));
    };
    if (state_ == State::Edit) {
        const uint32_t row = tableRow(current_);
        for (size_t i = 0; i < columns.size(); ++i)
            requireValue(size_t(columns[i]), values[i]);
        if (!columns.empty())
            writeUpdate(row, columns, values);
        for (size_t i = 0; i < columns.size(); ++i)
            table_.column(columns[i]).setValue(row, values[i]);
        pending_.clear();
        setState(State::Browse);
        // The record stays where it is, even when it no longer passes the
        // filter, until the filter or the rows change: a second press acts
        // on the record the user picked, not on the next one.
        emit rowChanged(current_);
        return;
    }
    for (size_t c = 0; c < fields().size(); ++c)
        requireValue(c, pending_[c] ? *pending_[c] : QVariant());
    writeInsert(columns, values);
    const size_t row = table_.appendRow();
    for (size_t i = 0; i < columns.size(); ++i)
        table_.column(columns[i]).setValue(row, values[i]);
    pending_.clear();
    setState(State::Browse);
    applyFilter(int(row));
}

void DataSet::cancel()
{
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    pending_.clear();
    setState(State::Browse);
    if (current_ >= 0)
        emit rowChanged(current_);
}

void DataSet::setFilter(const QString &text)
{
    FilterExpr expr = FilterExpr::parse(text);
    // Bind first: a text the fields cannot take leaves the old filter in force.
    std::optional<BoundFilter> bound;
    if (isOpen() && filtered_ && !expr.isEmpty())
        bound = expr.bind(fields(), caseInsensitive_);
    if (state_ == State::Edit || state_ == State::Insert)
        post();
    filterText_ = text;
    filterExpr_ = std::move(expr);
    boundFilter_ = std::move(bound);
    if (isOpen() && filtered_)
        applyFilter(currentTableRow());
}

void DataSet::setFiltered(bool on)
{
    if (filtered_ == on)
        return;
    if (!isOpen()) {
        filtered_ = on;
        return;
    }
    // Bind first: a filter the fields cannot take leaves the switch as it
    // was. Once the rows are shown, an error of a detail that follows them
    // changes nothing of this.
    if (on && !filterExpr_.isEmpty())
        boundFilter(fields());
    if (state_ == State::Edit || state_ == State::Insert)
        post();
    filtered_ = on;
    applyFilter(currentTableRow());
}

void DataSet::setFilterCaseInsensitive(bool on)
{
    if (caseInsensitive_ == on)
        return;
    caseInsensitive_ = on;
    if (isOpen() && filterInForce())
        applyFilter(currentTableRow());
}

} // namespace wms
