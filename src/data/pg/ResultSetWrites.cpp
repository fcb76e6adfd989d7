// A result set's edits posted to its updating table, and the writes' one way to run.
#include "data/pg/ResultSet.h"

#include "data/pg/PgTypes.h"
#include "data/pg/StatementJob.h"
#include "data/table/Error.h"

#include <libpq-fe.h>
#include <memory>

namespace wms {

namespace {

// Numbers start at 1 to match PostgreSQL's positional parameters: placeholder(3) is "$3".
QString placeholder(size_t number) { return QLatin1Char('$') + QString::number(number); }

} // namespace

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    // Embedded double quotes are doubled, so my"tab becomes "my""tab". Quoting also keeps the
    // name's case and allows reserved words.
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void ResultSet::requireWritable() const
{
    // A read-only flag and a missing updating table both refuse the write before any SQL is built.
    if (readOnly_ || updatingTable_.isEmpty())
        throw Error(QStringLiteral("The result set cannot be modified"));
}

void ResultSet::writeUpdate(uint32_t tableRow, const std::vector<int> &columns, const std::vector<QVariant> &values)
{
    requireWritable();
    // Without key fields the where clause would be empty and the update would reach every row.
    if (keyFields_.isEmpty())
        throw Error(QStringLiteral("The result set has no key to update %1 by").arg(updatingTable_));
    QStringList sets, where;
    std::vector<PgParam> params;
    // Each call appends a parameter and returns the placeholder for the new count. The set values
    // thus take $1..$n in column order, and the key values continue from $n+1.
    auto add = [&](FieldKind kind, const QVariant &v) {
        params.push_back(pgParam(kind, v));
        return placeholder(params.size());
    };
    for (size_t i = 0; i < columns.size(); ++i) {
        // columns holds field indexes and runs parallel to values.
        const FieldDef &f = fields()[size_t(columns[i])];
        sets << quoteIdentifier(f.name) + QLatin1Char('=') + add(f.kind, values[i]);
    }
    for (const QString &key : std::as_const(keyFields_)) {
        const int col = fieldIndex(key);
        // A null key could never match with "=", so it is refused up front.
        if (table().column(col).isNull(tableRow))
            throw Error(QStringLiteral("Key field '%1' has no value").arg(key));
        // Each key value is taken from the stored row at tableRow, with the column's own type.
        params.push_back(pgParam(table().column(col), tableRow));
        where << quoteIdentifier(fields()[size_t(col)].name) + QLatin1Char('=') + placeholder(params.size());
    }
    // For example, fields qty and price with key id give: update "t" set "qty"=$1, "price"=$2
    // where "id"=$3.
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
                 // PQcmdTuples gives the affected count as text. Only "1" commits; any other count
                 // rolls back, so a key matching no rows or several changes nothing.
                 committing = *affected == "1";
                 Connection::exec(conn, committing ? "commit" : "rollback", {});
             });
    // The count kept from the job chooses the message: "0" means the row is gone or changed, and
    // any other count is the number of rows the update would have changed.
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
            // write sets committing just before it sends what commits.
            write(conn, committing);
        } catch (const Error &e) {
            // The commit sent and the link gone before its answer: the server
            // may have committed or not, and nobody can tell from here.
            if (committing && e.kind() == ErrorKind::Network)
                throw Error(QStringLiteral("the outcome of the commit is unknown: %1").arg(e.message()), ErrorKind::Network,
                            QStringLiteral("08007"));
            // Other errors pass unchanged, including network errors raised before the commit was
            // sent.
            throw;
        }
    });
    // Not cancellable, so a write once started runs to its end.
    job->setCancellable(false);
    // run returns when the job is over, rethrowing the write's error.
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
    // An empty column list is not valid SQL, so a row with no values given uses the default-values
    // form.
    const QString sql = names.isEmpty()
                            ? QStringLiteral("insert into %1 default values").arg(quoteIdentifier(updatingTable_))
                            : QStringLiteral("insert into %1 (%2) values (%3)")
                                  .arg(quoteIdentifier(updatingTable_), names.join(QLatin1String(", ")),
                                       placeholders.join(QLatin1String(", ")));
    runWrite(QStringLiteral("insert into %1").arg(updatingTable_),
             [sql = sql.toUtf8(), params](pg_conn *conn, bool &committing) {
                 // There is no begin, so the insert commits on its own. A lost link at any point
                 // after sending is therefore reported as an unknown outcome.
                 committing = true; // a statement of its own commits as it ends
                 Connection::exec(conn, sql, params);
             });
}

} // namespace wms
