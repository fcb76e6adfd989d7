// A result set as the detail of another: it follows its master's current record.
#include "data/pg/ResultSet.h"

#include <algorithm>

namespace wms {

void ResultSet::setMaster(DataSet *master, const QStringList &fields)
{
    if (master_)
        master_->removeDetail(this);
    master_ = master;
    masterFields_ = fields;
    if (master_)
        master_->addDetail(this);
}

QVariantList ResultSet::masterKey() const
{
    QVariantList key;
    for (const QString &f : std::as_const(masterFields_))
        key << (master_->isOpen() ? master_->value(f) : QVariant());
    return key;
}

void ResultSet::takeMasterValues()
{
    const QVariantList key = masterKey();
    for (qsizetype i = 0; i < masterFields_.size(); ++i) {
        Param &p = findParam(masterFields_[i]);
        if (!p.typed) {
            p.kind = master_->field(masterFields_[i]).kind;
            p.typed = true;
        }
        p.value = key[i];
    }
}

void ResultSet::followMaster(bool masterRowsNew)
{
    if (!isOpen())
        return;
    const QVariantList key = masterKey();
    if (!masterRowsNew && rowsKey_ == key)
        return; // the same record's rows are here, or on their way
    letGoOfFollowing();
    takeMasterValues();
    rowsKey_ = key;
    setRows(Table(fields()));
    if (std::all_of(key.begin(), key.end(), [](const QVariant &v) { return !v.isValid(); })) {
        setRowsState(Rows::Shown); // no current record: no rows to read
        return;
    }
    following_ = startQuietRead(this, [this, generation = followGeneration_] { followRead(generation); });
    setRowsState(Rows::Reading);
}

void ResultSet::followRead(quint64 generation)
{
    if (generation != followGeneration_ || !following_ || !following_->isFinished())
        return; // let go of, or already waited for
    const std::unique_ptr<QuietRead> read = std::exchange(following_, {});
    ++followGeneration_;
    try {
        setRows(read->take());
    } catch (const Error &e) {
        return failRows(e); // said beside the grid: a box now would take the keyboard
    }
    setRowsState(Rows::Shown);
}

void ResultSet::awaitRows()
{
    if (!following_)
        return;
    const std::unique_ptr<QuietRead> read = std::exchange(following_, {});
    ++followGeneration_;
    try {
        read->read_->await();
        setRows(read->take());
    } catch (const Error &e) {
        failRows(e);
        throw;
    }
    setRowsState(Rows::Shown);
}

void ResultSet::letGoOfFollowing()
{
    ++followGeneration_;
    following_.reset(); // cancelled on the server; its worker ends by itself, in the registry's care
}

void ResultSet::failRows(const Error &problem)
{
    rowsKey_.reset(); // read again when asked, or when the master comes back to it
    if (recordCount() > 0)
        setRows(Table(fields()));
    setRowsState(Rows::Failed, problem);
}

void ResultSet::setRowsState(Rows state, std::optional<Error> problem)
{
    if (state == rowsState_ && !problem && !rowsProblem_)
        return;
    rowsState_ = state;
    rowsProblem_ = std::move(problem);
    emit rowsStateChanged();
}

} // namespace wms
