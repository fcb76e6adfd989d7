/*
 * Reads a query's rows from libpq into a column table. readRows sends the statement in single-row
 * mode and builds the table's fields from the first result through tableFor. It then appends each
 * row through appendRows and appendCell, which parse the text form of every value by the column's
 * kind. A source vector maps each table column to its result column, so declared fields can pick
 * result columns by name. Progress is reported every 1024 rows, and cancellation is checked at the
 * same points.
 */
#include "data/pg/RowReader.h"

#include "data/pg/PgTypes.h"
#include "data/table/DateCodec.h"
#include "data/table/Error.h"

#include <charconv>
#include <libpq-fe.h>

namespace wms {

namespace {

// Values arrive as text and are parsed by the column's kind, not by the server's type: a smallint
// read into a BigInt field is parsed as int64.
void appendCell(Column &col, const char *s, int len)
{
    switch (col.kind()) {
    case FieldKind::Text:
    case FieldKind::LongText: col.appendText({s, size_t(len)}); return;
    // PostgreSQL's text form of a boolean is "t" or "f".
    case FieldKind::Boolean: col.appendBool(s[0] == 't'); return;
    case FieldKind::Integer: {
        int32_t v = 0;
        // from_chars fails on no digits or a value out of range; the break then leads to the throw
        // after the switch.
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
    // Reached only when a number did not parse.
    throw Error(QStringLiteral("cannot read the value '%1'").arg(QString::fromUtf8(s, len)));
}

void appendRows(Table &table, const PGresult *r, const std::vector<int> &source)
{
    const int columns = table.columnCount();
    const int rows = PQntuples(r);
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < columns; ++c) {
            // source maps this table column to its result column.
            const int src = source[size_t(c)];
            Column &col = table.column(c);
            // Null is tested first, because a null's value text is empty and would be misread.
            if (PQgetisnull(r, row, src)) {
                col.appendNull();
                continue;
            }
            try {
                appendCell(col, PQgetvalue(r, row, src), PQgetlength(r, row, src));
            } catch (const Error &e) {
                // The field's name is put in front of the cell's message.
                throw Error(QStringLiteral("Field '%1': %2").arg(table.fields()[size_t(c)].name, e.message()));
            }
        }
    }
    // The row count is committed once, after all of the result's rows are appended.
    table.commitRows(table.rowCount() + size_t(rows));
}

// The result's columns as the table's fields: the declared ones, each checked
// against what the query returns, or else every column as it comes.
Table tableFor(const PGresult *r, const FieldDefs &declared, std::vector<int> &source)
{
    const int columns = PQnfields(r);
    FieldDefs defs;
    source.clear();
    // With no declared fields, every column is taken in result order, with the kind its type reads
    // as.
    if (declared.empty()) {
        for (int i = 0; i < columns; ++i) {
            defs.push_back(fieldForPgType(QString::fromUtf8(PQfname(r, i)), PQftype(r, i), PQfmod(r, i)));
            source.push_back(i);
        }
        return Table(std::move(defs));
    }
    for (const FieldDef &d : declared) {
        int found = -1;
        // Matched by name with case ignored; the first match wins.
        for (int i = 0; i < columns && found < 0; ++i)
            if (d.name.compare(QString::fromUtf8(PQfname(r, i)), Qt::CaseInsensitive) == 0)
                found = i;
        if (found < 0)
            throw Error(QStringLiteral("Field '%1' not found in the query's result").arg(d.name));
        // For example, a BigInt field accepts a smallint column, but an Integer field refuses
        // bigint.
        if (!pgTypeFits(d.kind, PQftype(r, found)))
            throw Error(QStringLiteral("Field '%1' is declared as %2, but the query returns %3")
                            .arg(d.name, kindName(d.kind), pgTypeName(PQftype(r, found))));
        defs.push_back(d);
        source.push_back(found);
    }
    return Table(std::move(defs));
}

} // namespace

Table readRows(pg_conn *conn, const QByteArray &sql, const std::vector<PgParam> &params, const FieldDefs &declared,
               JobState &read)
{
    // In single-row mode each row is its own PGresult.
    Connection::sendRowByRow(conn, sql, params);
    Table table;
    std::vector<int> source;
    bool described = false, complete = false;
    constexpr qint64 reportEvery = 1024;
    while (PgResultHandle res{PQgetResult(conn)}) {
        // Every row is a result of its own; the last one has no rows, or is the error.
        const bool row = PQresultStatus(res.get()) == PGRES_SINGLE_TUPLE;
        // Only the closing result, a zero-row end or an error, goes through Connection::checked.
        if (!row)
            res = Connection::checked(conn, std::move(res));
        if (!described) {
            // The first result builds the table, whether it is a row or the closing result, so a
            // query with no rows still gets its fields.
            table = tableFor(res.get(), declared, source);
            described = true;
        }
        if (!row) {
            complete = true;
            continue;
        }
        appendRows(table, res.get(), source);
        // Rows come one per result, so the count reaches a multiple of 1024 once per 1024 rows;
        // progress and cancellation are handled there.
        if (table.rowCount() % reportEvery == 0) {
            read.addProgress(reportEvery);
            if (read.isCancelled())
                throw Cancelled();
        }
    }
    // A null result before any closing one means the stream ended early; checked with null reports
    // the connection's problem.
    if (!complete) // the connection ended without the statement's end
        Connection::checked(conn, nullptr);
    table.shrinkToFit();
    return table;
}

} // namespace wms
