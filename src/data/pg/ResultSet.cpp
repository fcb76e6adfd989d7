#include "data/pg/ResultSet.h"

#include "data/pg/PgTypes.h"
#include "data/pg/StatementJob.h"
#include "data/table/DateCodec.h"
#include "data/table/Error.h"

#include <charconv>
#include <memory>
#include <libpq-fe.h>

namespace wms {

namespace {

void appendCell(Column &col, const char *s, int len)
{
    switch (col.kind()) {
    case FieldKind::Text:
    case FieldKind::LongText: col.appendText({s, size_t(len)}); return;
    case FieldKind::Boolean: col.appendBool(s[0] == 't'); return;
    case FieldKind::Integer: {
        int32_t v = 0;
        if (std::from_chars(s, s + len, v).ec != std::errc())
            break;
        col.appendInt32(v);
        return;
    }
    case FieldKind::BigInt: {
        int64_t v = 0;
        if (std::from_chars(s, s + len, v).ec != std::errc())
            break;
        col.appendInt64(v);
        return;
    }
    case FieldKind::Float: {
        double v = 0;
        if (std::from_chars(s, s + len, v).ec != std::errc())
            break;
        col.appendFloat(v);
        return;
    }
    case FieldKind::Date: {
        int32_t day;
        if (parseDateText(s, len, day))
            col.appendInt32(day);
        else
            col.appendNull(); // infinity or BC: beyond what the program shows
        return;
    }
    case FieldKind::DateTime: {
        int64_t micros;
        if (parseDateTimeText(s, len, micros))
            col.appendInt64(micros);
        else
            col.appendNull();
        return;
    }
    }
    throw Error(QStringLiteral("cannot read the value '%1'").arg(QString::fromUtf8(s, len)));
}

void appendRows(Table &table, const PGresult *r, const std::vector<int> &source)
{
    const int columns = table.columnCount();
    const int rows = PQntuples(r);
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < columns; ++c) {
            const int src = source[size_t(c)];
            Column &col = table.column(c);
            if (PQgetisnull(r, row, src)) {
                col.appendNull();
                continue;
            }
            try {
                appendCell(col, PQgetvalue(r, row, src), PQgetlength(r, row, src));
            } catch (const Error &e) {
                throw Error(QStringLiteral("Field '%1': %2").arg(table.fields()[size_t(c)].name, e.message()));
            }
        }
    }
    table.commitRows(table.rowCount() + size_t(rows));
}

// The result's columns as the table's fields: the declared ones, each checked
// against what the query returns, or else every column as it comes.
Table tableFor(const PGresult *r, const FieldDefs &declared, std::vector<int> &source)
{
    const int columns = PQnfields(r);
    FieldDefs defs;
    source.clear();
    if (declared.empty()) {
        for (int i = 0; i < columns; ++i) {
            defs.push_back(fieldForPgType(QString::fromUtf8(PQfname(r, i)), PQftype(r, i), PQfmod(r, i)));
            source.push_back(i);
        }
        return Table(std::move(defs));
    }
    for (const FieldDef &d : declared) {
        int found = -1;
        for (int i = 0; i < columns && found < 0; ++i)
            if (d.name.compare(QString::fromUtf8(PQfname(r, i)), Qt::CaseInsensitive) == 0)
                found = i;
        if (found < 0)
            throw Error(QStringLiteral("Field '%1' not found in the query's result").arg(d.name));
        if (!pgTypeFits(d.kind, PQftype(r, found)))
            throw Error(QStringLiteral("Field '%1' is declared as %2, but the query returns %3")
                            .arg(d.name, kindName(d.kind), pgTypeName(PQftype(r, found))));
        defs.push_back(d);
        source.push_back(found);
    }
    return Table(std::move(defs));
}

// The statement's rows as they arrive, in libpq's single-row mode, so that
// libpq never holds more than one row. (Measured against a cursor read in
// batches, this was the faster of the two: bench/open_bench.)
Table readRows(pg_conn *conn, const QByteArray &sql, const std::vector<PgParam> &params, const FieldDefs &declared,
               JobState &read)
{
    Connection::sendRowByRow(conn, sql, params);
    Table table;
    std::vector<int> source;
    bool described = false, complete = false;
    constexpr qint64 reportEvery = 1024;
    while (PgResultHandle res{PQgetResult(conn)}) {
        // Every row is a result of its own; the last one has no rows, or is the error.
        const bool row = PQresultStatus(res.get()) == PGRES_SINGLE_TUPLE;
        if (!row)
            res = Connection::checked(conn, std::move(res));
        if (!described) {
            table = tableFor(res.get(), declared, source);
            described = true;
        }
        if (!row) {
            complete = true;
            continue;
        }
        appendRows(table, res.get(), source);
        if (table.rowCount() % reportEvery == 0) {
            read.addProgress(reportEvery);
            if (read.isCancelled())
                throw Cancelled();
        }
    }
    if (!complete) // the connection ended without the statement's end
        Connection::checked(conn, nullptr);
    table.shrinkToFit();
    return table;
}

QString placeholder(size_t number) { return QLatin1Char('$') + QString::number(number); }

} // namespace

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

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
    if (!isOpen())
        setFieldsOnly(declared_);
}

Param &ResultSet::findParam(const QString &name)
{
    return const_cast<Param &>(std::as_const(*this).findParam(name));
}

const Param &ResultSet::findParam(const QString &name) const
{
    for (const auto &p : params_)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    throw Error(QStringLiteral("Parameter '%1' not found").arg(name));
}

void ResultSet::declareParam(const QString &name, FieldKind kind)
{
    Param &p = findParam(name);
    p.kind = kind;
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
    read.read_->run();
    if (master_) {
        rowsKey_.emplace();
        for (const QString &f : std::as_const(masterFields_))
            *rowsKey_ << findParam(f).value;
    }
    return std::move(*read.rows_);
}

std::unique_ptr<ResultSet::QuietRead> ResultSet::startQuietRead(QObject *context, std::function<void()> done) const
{
    auto read = std::make_unique<QuietRead>(newRead());
    QObject::connect(read->read_.get(), &Job::finished, context, std::move(done), Qt::QueuedConnection);
    read->read_->start();
    return read;
}

bool ResultSet::QuietRead::isFinished() const { return read_->isFinished(); }

void ResultSet::QuietRead::cancel() { read_->cancel(); }

Table ResultSet::QuietRead::take()
{
    read_->end();
    return std::move(*rows_);
}

void ResultSet::open()
{
    if (isOpen())
        return;
    if (master_)
        takeMasterValues();
    setRows(fetch());
}

void ResultSet::refresh(Sort sort)
{
    if (!isOpen())
        return open();
    if (following_) // what a refresh would read is on its way already
        return awaitRows();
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
    if (recNo() >= 0)
        for (const QString &f : std::as_const(keyFields_))
            key << value(f);
    std::vector<const Column *> keyColumns;
    for (const QString &f : std::as_const(keyFields_))
        keyColumns.push_back(&rows.column(rows.indexOf(f)));
    int keep = -1;
    for (size_t r = 0; !key.isEmpty() && keep < 0 && r < rows.rowCount(); ++r) {
        bool same = true;
        for (qsizetype k = 0; same && k < key.size(); ++k)
            same = keyColumns[size_t(k)]->value(r) == key[k];
        if (same)
            keep = int(r);
    }
    setRows(std::move(rows), keep, recNo(), sort);
}

void ResultSet::setUpdatingTable(const QString &table, const QStringList &keyFields)
{
    updatingTable_ = table;
    keyFields_ = keyFields;
}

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

void ResultSet::requireWritable() const
{
    if (readOnly_ || updatingTable_.isEmpty())
        throw Error(QStringLiteral("The result set cannot be modified"));
}

void ResultSet::writeUpdate(uint32_t tableRow, const std::vector<int> &columns, const std::vector<QVariant> &values)
{
    requireWritable();
    if (keyFields_.isEmpty())
        throw Error(QStringLiteral("The result set has no key to update %1 by").arg(updatingTable_));
    QStringList sets, where;
    std::vector<PgParam> params;
    auto add = [&](FieldKind kind, const QVariant &v) {
        params.push_back(pgParam(kind, v));
        return placeholder(params.size());
    };
    for (size_t i = 0; i < columns.size(); ++i) {
        const FieldDef &f = fields()[size_t(columns[i])];
        sets << quoteIdentifier(f.name) + QLatin1Char('=') + add(f.kind, values[i]);
    }
    for (const QString &key : std::as_const(keyFields_)) {
        const int col = fieldIndex(key);
        if (table().column(col).isNull(tableRow))
            throw Error(QStringLiteral("Key field '%1' has no value").arg(key));
        params.push_back(pgParam(table().column(col), tableRow));
        where << quoteIdentifier(fields()[size_t(col)].name) + QLatin1Char('=') + placeholder(params.size());
    }
    const QString sql = QStringLiteral("update %1 set %2 where %3")
                            .arg(quoteIdentifier(updatingTable_), sets.join(QLatin1String(", ")),
                                 where.join(QLatin1String(" and ")));
    // One row exactly, or nothing at all.
    auto affected = std::make_shared<QByteArray>();
    runWrite(QStringLiteral("update of %1").arg(updatingTable_),
             [sql = sql.toUtf8(), params, affected](pg_conn *conn, bool &committing) {
                 Connection::exec(conn, "begin", {});
                 const PgResultHandle res = Connection::exec(conn, sql, params);
                 *affected = PQcmdTuples(res.get());
                 committing = *affected == "1";
                 Connection::exec(conn, committing ? "commit" : "rollback", {});
             });
    if (*affected != "1")
        throw Error(*affected == "0"
                        ? QStringLiteral("The record was not found in %1: it was changed or deleted by another user")
                              .arg(updatingTable_)
                        : QStringLiteral("The update would change %1 rows of %2, not one").arg(QString::fromLatin1(*affected), updatingTable_));
}

void ResultSet::runWrite(const QString &what, WriteWork write) const
{
    if (!connection_)
        throw Error(QStringLiteral("The result set has no connection"));
    runWriteJob(*connection_, what, std::move(write));
}

void runWriteJob(const Connection &connection, const QString &what, WriteWork write)
{
    const std::unique_ptr<Job> job = statementJob(connection, what, [write = std::move(write)](pg_conn *conn, JobState &) {
        bool committing = false;
        try {
            write(conn, committing);
        } catch (const Error &e) {
            // The commit sent and the link gone before its answer: the server
            // may have committed or not, and nobody can tell from here.
            if (committing && e.kind() == ErrorKind::Network)
                throw Error(QStringLiteral("the outcome of the commit is unknown: %1").arg(e.message()), ErrorKind::Network,
                            QStringLiteral("08007"));
            throw;
        }
    });
    job->setCancellable(false);
    job->run();
}

void ResultSet::writeInsert(const std::vector<int> &columns, const std::vector<QVariant> &values)
{
    requireWritable();
    QStringList names, placeholders;
    std::vector<PgParam> params;
    for (size_t i = 0; i < columns.size(); ++i) {
        const FieldDef &f = fields()[size_t(columns[i])];
        params.push_back(pgParam(f.kind, values[i]));
        names << quoteIdentifier(f.name);
        placeholders << placeholder(params.size());
    }
    const QString sql = names.isEmpty()
                            ? QStringLiteral("insert into %1 default values").arg(quoteIdentifier(updatingTable_))
                            : QStringLiteral("insert into %1 (%2) values (%3)")
                                  .arg(quoteIdentifier(updatingTable_), names.join(QLatin1String(", ")),
                                       placeholders.join(QLatin1String(", ")));
    runWrite(QStringLiteral("insert into %1").arg(updatingTable_),
             [sql = sql.toUtf8(), params](pg_conn *conn, bool &committing) {
                 committing = true; // a statement of its own commits as it ends
                 Connection::exec(conn, sql, params);
             });
}

} // namespace wms
