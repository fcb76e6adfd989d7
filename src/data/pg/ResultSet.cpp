/*
 * Runs a result set's query and puts the rows into the data set. Parameters are kept one per
 * translated name; newRead turns them into wire values and wraps the read in a statement job that
 * fills a shared table. fetch runs such a read and waits for it, while startQuietRead starts one
 * in the background and calls back on the context's thread. open and refresh hand the rows to
 * setRows, or to refreshWith, which keeps the current record by its key fields. For a detail,
 * fetch also records the master key the rows were read for, which followMaster compares against.
 */
#include "data/pg/ResultSet.h"

#include "data/pg/PgTypes.h"
#include "data/pg/RowReader.h"
#include "data/pg/StatementJob.h"
#include "data/table/Error.h"

#include <memory>

namespace wms {

ResultSet::ResultSet(QObject *parent) : DataSet(parent) {}

ResultSet::ResultSet(Connection *connection, const QString &sql, FieldDefs declared, QObject *parent)
    : DataSet(parent), connection_(connection)
{
    setSql(sql);
    setDeclaredFields(std::move(declared));
}

void ResultSet::setSql(const QString &sql)
{
    sql_ = sql;
    // The parameter list is rebuilt in the order of the translated names. Each name keeps the
    // kind, value and typed flag of an existing parameter with the same name, case ignored, so
    // changing the SQL does not lose values set earlier. New names start untyped, as Text with no
    // value.
    translated_ = translateNamedParameters(sql);
    std::vector<Param> params;
    for (const QString &name : std::as_const(translated_.names)) {
        auto it = std::find_if(params_.begin(), params_.end(),
                               [&](const Param &p) { return p.name.compare(name, Qt::CaseInsensitive) == 0; });
        params.push_back(it != params_.end() ? *it : Param{name, {}, FieldKind::Text, false});
    }
    params_ = std::move(params);
}

void ResultSet::setDeclaredFields(FieldDefs fields)
{
    declared_ = std::move(fields);
    // Only a closed set shows the declared fields at once; an open one keeps the fields of its
    // current rows until its next read.
    if (!isOpen())
        setFieldsOnly(declared_);
}

Param &ResultSet::findParam(const QString &name)
{
    // Shares the const lookup; the object is non-const here, so the parameter found may be
    // changed.
    return const_cast<Param &>(std::as_const(*this).findParam(name));
}

const Param &ResultSet::findParam(const QString &name) const
{
    for (const auto &p : params_)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    // An unknown name throws, so setParam, declareParam and param all fail loudly instead of
    // acting on nothing.
    throw Error(QStringLiteral("Parameter '%1' not found").arg(name));
}

void ResultSet::declareParam(const QString &name, FieldKind kind)
{
    Param &p = findParam(name);
    p.kind = kind;
    // typed marks the kind as chosen, so takeMasterValues keeps it instead of copying the master
    // field's kind; the flag is also passed on to pgParam.
    p.typed = true;
}

void ResultSet::setParam(const QString &name, const QVariant &value) { findParam(name).set(value); }

ResultSet::QuietRead ResultSet::newRead() const
{
    if (!connection_)
        throw Error(QStringLiteral("The result set has no connection"));
    std::vector<PgParam> values;
    values.reserve(params_.size());
    for (const auto &p : params_)
        values.push_back(pgParam(p.kind, p.value, p.typed));
    // The work owns all it uses: a worker left behind after a cancel may outlive the read.
    QuietRead read;
    // The job captures copies of the SQL bytes, values and declared fields plus a shared pointer
    // to the table, never this.
    read.rows_ = std::make_shared<Table>();
    read.read_ = statementJob(
        *connection_, objectName(),
        [table = read.rows_, sql = translated_.sql.toUtf8(), values = std::move(values),
         declared = declared_](pg_conn *conn, JobState &state) {
            *table = readRows(conn, sql, values, declared, state);
        });
    return read;
}

Table ResultSet::fetch()
{
    QuietRead read = newRead();
    // run returns after the read; the rows are then in the shared table.
    read.read_->run();
    if (master_) {
        // Records the master values the rows were read with, in masterFields_ order, so
        // followMaster sees that these rows belong to that key.
        rowsKey_.emplace();
        for (const QString &f : std::as_const(masterFields_))
            *rowsKey_ << findParam(f).value;
    }
    return std::move(*read.rows_);
}

std::unique_ptr<ResultSet::QuietRead> ResultSet::startQuietRead(QObject *context, std::function<void()> done) const
{
    auto read = std::make_unique<QuietRead>(newRead());
    // Queued, so done runs later through the context's event loop and not on the worker thread.
    QObject::connect(read->read_.get(), &Job::finished, context, std::move(done), Qt::QueuedConnection);
    read->read_->start();
    return read;
}

bool ResultSet::QuietRead::isFinished() const { return read_->isFinished(); }

void ResultSet::QuietRead::cancel() { read_->cancel(); }

Table ResultSet::QuietRead::take()
{
    // The job is ended first, so the rows are moved out only once it is done with them.
    read_->end();
    return std::move(*rows_);
}

void ResultSet::open()
{
    if (isOpen())
        return;
    // A detail takes its parameters from the master's current record before its first read.
    if (master_)
        takeMasterValues();
    setRows(fetch());
}

void ResultSet::refresh(Sort sort)
{
    if (!isOpen())
        return open();
    // A background detail read is pending: waiting for it gives what a new read would, without a
    // second query.
    if (following_) // what a refresh would read is on its way already
        return awaitRows();
    // A pending edit is posted before the rows are replaced, so it is written and not dropped.
    if (state() == State::Edit || state() == State::Insert)
        post();
    if (rowsState_ != Rows::Failed) {
        refreshWith(fetch(), sort);
        return;
    }
    // A detail whose read failed: its rows are the master's current key's or none.
    takeMasterValues();
    try {
        setRows(fetch());
    } catch (const Error &e) {
        failRows(e);
        throw;
    }
    setRowsState(Rows::Shown);
}

void ResultSet::close()
{
    // Bumps the generation, so a pending read's finish callback does nothing.
    letGoOfFollowing();
    setRowsState(Rows::Shown);
    DataSet::close();
}

void ResultSet::refreshWith(Table rows, Sort sort)
{
    if (state() == State::Edit || state() == State::Insert)
        post();
    // Stay on the same record when the rows have a key, else at the same place.
    QVariantList key;
    // Key values are gathered only when there is a current record; otherwise keep stays -1.
    if (recNo() >= 0)
        for (const QString &f : std::as_const(keyFields_))
            key << value(f);
    std::vector<const Column *> keyColumns;
    for (const QString &f : std::as_const(keyFields_))
        keyColumns.push_back(&rows.column(rows.indexOf(f)));
    int keep = -1;
    // Takes the first new row whose key fields all equal the old values. For example, with key id
    // = 7, the first row with id 7 becomes keep. With no key fields the key is empty and the loop
    // does not run.
    for (size_t r = 0; !key.isEmpty() && keep < 0 && r < rows.rowCount(); ++r) {
        bool same = true;
        for (qsizetype k = 0; same && k < key.size(); ++k)
            same = keyColumns[size_t(k)]->value(r) == key[k];
        if (same)
            keep = int(r);
    }
    // When no row matched, keep is -1 and the old record number is what the position falls back
    // on.
    setRows(std::move(rows), keep, recNo(), sort);
}

void ResultSet::setUpdatingTable(const QString &table, const QStringList &keyFields)
{
    updatingTable_ = table;
    // Only stored here; writeUpdate and writeInsert check them when an edit is posted.
    keyFields_ = keyFields;
}

} // namespace wms
