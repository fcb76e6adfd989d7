#pragma once

#include "data/filter/FilterExpr.h"
#include "data/table/Table.h"

#include <QObject>
#include <QPointer>
#include <optional>

namespace wms {

// Rows in memory with a current record, edit/post/cancel and a local filter.
// Grids, the filter dialog and the exports see only the rows that pass the
// filter. Subclasses fill the rows (a query, a JSON file) and write posts.
class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit DataSet(QObject *parent = nullptr);

    const FieldDefs &fields() const { return table_.fields(); }
    int fieldIndex(const QString &name) const; // throws when there is no such field
    const FieldDef &field(const QString &name) const { return fields()[size_t(fieldIndex(name))]; }

    State state() const { return state_; }
    bool isOpen() const { return state_ != State::Inactive; }
    virtual void close();

    int recordCount() const; // rows that pass the filter; 0 while closed
    bool isEmpty() const { return recordCount() == 0; }
    int recNo() const { return current_; } // position among the rows that pass; -1 for none
    void moveTo(int row);
    void first() { moveTo(0); }
    void last() { moveTo(recordCount() - 1); }
    void next() { moveTo(current_ + 1); }
    void prior() { moveTo(current_ - 1); }

    // The current record, with the values of an edit in progress.
    QVariant value(const QString &name) const { return value(fieldIndex(name)); }
    QVariant value(int column) const;
    bool isNull(const QString &name) const { return !value(name).isValid(); }
    // A row among those that pass the filter, as stored.
    QVariant valueAt(int row, int column) const { return table_.column(column).value(tableRow(row)); }
    QString displayText(int row, int column) const;
    uint32_t tableRow(int row) const { return allRows_ ? uint32_t(row) : visible_[size_t(row)]; }
    const Table &table() const { return table_; }

    void edit();
    void append();
    void setValue(const QString &name, const QVariant &value);
    // Writes the edited or appended record; on failure the edit stays pending.
    void post();
    void cancel();

    // Rows in the order of one field (texts in the locale's collation, no
    // value first ascending), stable, the current record kept on its row of
    // data; -1 is the order the rows came in. A refresh keeps it, a fresh
    // fill starts again from the rows' own order.
    void sortBy(int field, Qt::SortOrder order);
    enum class Sort { Keep, Reset }; // what a new fill does with the chosen order
    int sortField() const { return sortField_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    // Local filter: parsed when set (a malformed text throws and the old one
    // stays), bound to the fields and applied while switched on (a text the
    // fields cannot take throws likewise); it survives refresh and close/open.
    // The current record stays current while it passes; else the first row.
    void setFilter(const QString &text);
    const QString &filter() const { return filterText_; }
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }
    void setFilterCaseInsensitive(bool on);
    bool filterCaseInsensitive() const { return caseInsensitive_; }

    // Details follow this data set's current record: after afterScroll, each
    // one's followMaster() runs, and an error of theirs reaches the caller.
    // rowsNew tells that the rows themselves were read again.
    void addDetail(DataSet *detail);
    void removeDetail(DataSet *detail);

signals:
    void afterScroll();
    void aboutToReset();
    void reset();
    void rowChanged(int row);
    void stateChanged();

protected:
    // Replaces the rows and opens. The current record becomes the table row
    // keepTableRow when it passes the filter, else the row at fallbackPosition.
    void setRows(Table table, int keepTableRow = -1, int fallbackPosition = 0, Sort sort = Sort::Reset);
    // Called by post before the record is stored; throw to refuse it.
    virtual void writeUpdate(uint32_t /*tableRow*/, const std::vector<int> & /*changedColumns*/,
                             const std::vector<QVariant> & /*values*/) {}
    virtual void writeInsert(const std::vector<int> & /*setColumns*/, const std::vector<QVariant> & /*values*/) {}
    void setFieldsOnly(FieldDefs fields) { table_ = Table(std::move(fields)); }
    virtual void followMaster(bool /*rowsNew*/) {}

private:
    void setState(State s);
    void scrolled(bool rowsNew = false);
    bool filterInForce() const { return filtered_ && !filterExpr_.isEmpty(); }
    const BoundFilter &boundFilter(const FieldDefs &fields);
    std::vector<uint32_t> selectRows(const Table &table);
    void applyFilter(int keepTableRow);
    int currentTableRow() const;
    std::vector<uint32_t> arranged(std::vector<uint32_t> rows, const Table &table) const;
    void showRows(std::vector<uint32_t> rows, int keepTableRow);
    int positionOf(int keepTableRow, int fallbackPosition) const;
    void requireEditing(const char *action) const;

    Table table_;
    State state_ = State::Inactive;
    int current_ = -1;
    bool allRows_ = true;
    std::vector<uint32_t> visible_;
    std::vector<std::optional<QVariant>> pending_;

    QString filterText_;
    FilterExpr filterExpr_;
    std::optional<BoundFilter> boundFilter_; // filterExpr_ as last bound
    bool filtered_ = false;
    bool caseInsensitive_ = false;
    int sortField_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    std::vector<QPointer<DataSet>> details_;
};

} // namespace wms
