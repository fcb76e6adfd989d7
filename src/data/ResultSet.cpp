/*
 * Reads the result of a PostgreSQL statement into a typed Table and writes edited records back.
 * ResultSet::fetch turns the parameters into values and runs readRows through a BackgroundRead.
 * readRows sends the statement in single-row mode, builds the table's fields from the first result
 * with tableFor, and appends each row with appendCell, which converts libpq's text values by
 * column kind. setSql keeps parameter values by name when the SQL changes. open, refresh and
 * followMaster all call fetch and pass the rows to setRows. writeUpdate and writeInsert build
 * parameterised SQL against updatingTable_.
 */
#include "data/ResultSet.h"

#include "data/BackgroundRead.h"
#include "data/Error.h"

#include <QTimeZone>
#include <charconv>
#include <libpq-fe.h>

namespace wms {

namespace {

// PostgreSQL's fixed OIDs for the built-in types this code reads or reports.
enum PgType : Oid {
    BoolOid = 16, NameOid = 19, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, TextOid = 25,
    Float4Oid = 700, Float8Oid = 701, BpcharOid = 1042, VarcharOid = 1043, DateOid = 1082,
    TimestampOid = 1114, TimestamptzOid = 1184, NumericOid = 1700
};

// Type name for error messages; an OID not listed here shows as "type " followed by its number.
QString typeName(Oid oid)
{
    switch (oid) {
    case BoolOid: return QStringLiteral("boolean");
    case Int8Oid: return QStringLiteral("bigint");
    case Int2Oid: return QStringLiteral("smallint");
    case Int4Oid: return QStringLiteral("integer");
    case TextOid: return QStringLiteral("text");
    case Float4Oid: return QStringLiteral("real");
    case Float8Oid: return QStringLiteral("double precision");
    case BpcharOid: return QStringLiteral("character");
    case VarcharOid: return QStringLiteral("character varying");
    case DateOid: return QStringLiteral("date");
    case TimestampOid: return QStringLiteral("timestamp");
    case TimestamptzOid: return QStringLiteral("timestamp with time zone");
    case NumericOid: return QStringLiteral("numeric");
    default: return QStringLiteral("type %1").arg(oid);
    }
}

// Whether a column of this type can fill a declared kind. Only widening is allowed: BigInt accepts
// int2 and int4, but Integer never accepts int8. Float also accepts numeric, and both text kinds
// accept all four string types. The return after the switch covers a kind value outside the enum.
bool fits(FieldKind kind, Oid oid)
{
    switch (kind) {
    case FieldKind::Text:
    case FieldKind::LongText: return oid == TextOid || oid == VarcharOid || oid == BpcharOid || oid == NameOid;
    case FieldKind::Integer: return oid == Int4Oid || oid == Int2Oid;
    case FieldKind::BigInt: return oid == Int8Oid || oid == Int4Oid || oid == Int2Oid;
    case FieldKind::Float: return oid == Float8Oid || oid == Float4Oid || oid == NumericOid;
    case FieldKind::Boolean: return oid == BoolOid;
    case FieldKind::Date: return oid == DateOid;
    case FieldKind::DateTime: return oid == TimestampOid || oid == TimestamptzOid;
    }
    return false;
}

FieldDef fieldFromResult(const PGresult *r, int i)
{
    FieldDef f;
    f.name = QString::fromUtf8(PQfname(r, i));
    switch (PQftype(r, i)) {
    case BoolOid: f.kind = FieldKind::Boolean; break;
    case Int2Oid:
    case Int4Oid: f.kind = FieldKind::Integer; break;
    case Int8Oid: f.kind = FieldKind::BigInt; break;
    case Float4Oid:
    case Float8Oid:
    case NumericOid: f.kind = FieldKind::Float; break;
    case DateOid: f.kind = FieldKind::Date; break;
    case TimestampOid:
    case TimestamptzOid: f.kind = FieldKind::DateTime; break;
    case VarcharOid:
    case BpcharOid: {
        // The typmod of varchar and bpchar includes a 4-byte header, so varchar(20) has mod 24 and
        // gives Text of size 20. An unlimited varchar has mod -1 and becomes LongText with size 0.
        const int mod = PQfmod(r, i);
        f.kind = mod > 4 ? FieldKind::Text : FieldKind::LongText;
        f.size = mod > 4 ? mod - 4 : 0;
        break;
    }
    default: f.kind = FieldKind::LongText; break;
    }
    return f;
}

// Days since 1970-01-01 for a proleptic Gregorian date, counted in 400-year eras of 146097 days,
// with years starting in March so the leap day comes last. Example for 1970-01-01: y=1969, era=4,
// yoe=369, doy=306, doe=134685+92-3+306=135080, and 4*146097+135080-719468=0.
constexpr int64_t daysFromCivil(int y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return int64_t(era) * 146097 + int64_t(doe) - 719468;
}

// Accepts exactly n ASCII digits with no sign. On failure, out holds a partial value. The caller
// must guarantee that n bytes can be read.
bool digits(const char *s, int n, int &out)
{
    out = 0;
    for (int i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// "YYYY-MM-DD"; false for anything else (BC dates, infinity).
bool parseDay(const char *s, int len, int64_t &day)
{
    int y, m, d;
    // Fixed positions, so the year must have exactly four digits.
    if (len < 10 || s[4] != '-' || s[7] != '-' || !digits(s, 4, y) || !digits(s + 5, 2, m) || !digits(s + 8, 2, d))
        return false;
    day = daysFromCivil(y, unsigned(m), unsigned(d));
    return true;
}

// "YYYY-MM-DD HH:MM:SS[.ffffff][+HH[:MM]]", as wall-clock microseconds.
bool parseTimestamp(const char *s, int len, int64_t &micros)
{
    int64_t day;
    int hh, mi, ss;
    if (!parseDay(s, len, day) || len < 19 || s[10] != ' ' || !digits(s + 11, 2, hh) || !digits(s + 14, 2, mi)
        || !digits(s + 17, 2, ss))
        return false;
    int p = 19;
    int64_t fraction = 0;
    if (p < len && s[p] == '.') {
        int scale = 0;
        ++p;
        // Digits beyond the sixth are skipped, so the fraction is truncated rather than rounded.
        while (p < len && s[p] >= '0' && s[p] <= '9') {
            if (scale < 6) {
                fraction = fraction * 10 + (s[p] - '0');
                ++scale;
            }
            ++p;
        }
        // Scales the fraction to microseconds: ".5" is read as 5 and becomes 500000.
        for (; scale < 6; ++scale)
            fraction *= 10;
    }
    // Example: "1970-01-02 00:00:01.5" gives 1*microsPerDay + 1000000 + 500000.
    micros = day * microsPerDay + ((int64_t(hh) * 60 + mi) * 60 + ss) * 1000000 + fraction;
    if (p < len && (s[p] == '+' || s[p] == '-')) {
        // With a time zone: to the local wall clock.
        const int sign = s[p] == '-' ? -1 : 1;
        int oh = 0, om = 0;
        if (!digits(s + p + 1, 2, oh))
            return false;
        // The minutes of the offset are read only in the "+HH:MM" form; "+05" leaves om at 0.
        if (p + 5 < len && s[p + 3] == ':')
            digits(s + p + 4, 2, om);
        // Subtracting the offset gives UTC: "12:00:00+02" becomes 10:00 UTC.
        const int64_t utc = micros - sign * (int64_t(oh) * 3600 + om * 60) * 1000000;
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(utc / 1000, QTimeZone::utc()).toLocalTime();
        // Rebuilt from date and time alone, so a zoned value is stored as local wall-clock time,
        // the same as an unzoned timestamp.
        micros = toMicros(QDateTime(local.date(), local.time()));
    }
    return true;
}

// Converts one non-null libpq text value to the column's kind. Booleans arrive as 't' or 'f'. A
// failed numeric parse, such as a value outside the int32 range, leaves the switch with break and
// reaches the throw below.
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
        int64_t day;
        if (parseDay(s, len, day))
            col.appendInt32(int32_t(day));
        else
            col.appendNull(); // infinity or BC: beyond what the program shows
        return;
    }
    case FieldKind::DateTime: {
        int64_t micros;
        if (parseTimestamp(s, len, micros))
            col.appendInt64(micros);
        else
            col.appendNull();
        return;
    }
    }
    // Reached only after a failed numeric parse. appendRows adds the field name to the message.
    throw Error(QStringLiteral("cannot read the value '%1'").arg(QString::fromUtf8(s, len)));
}

// source[c] is the result column that feeds table column c. In single-row mode each result holds
// one row. The new row count is committed only after every column has received its cells.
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
            defs.push_back(fieldFromResult(r, i));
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
        if (!fits(d.kind, PQftype(r, found)))
            throw Error(QStringLiteral("Field '%1' is declared as %2, but the query returns %3")
                            .arg(d.name, kindName(d.kind), typeName(PQftype(r, found))));
        defs.push_back(d);
        source.push_back(found);
    }
    return Table(std::move(defs));
}

// The statement's rows as they arrive, in libpq's single-row mode, so that
// libpq never holds more than one row. (Measured against a cursor read in
// batches, this was the faster of the two: bench/open_bench.)
Table readRows(pg_conn *conn, const QByteArray &sql, const std::vector<PgParam> &params, const FieldDefs &declared,
               BackgroundRead &read)
{
    // Results are taken from PQgetResult until it returns null, which libpq does once the
    // statement has ended.
    Connection::sendRowByRow(conn, sql, params);
    Table table;
    std::vector<int> source;
    bool described = false, complete = false;
    constexpr qint64 reportEvery = 1024;
    while (PgResultHandle res{PQgetResult(conn)}) {
        // Every row is a result of its own; the last one has no rows, or is the error.
        const bool row = PQresultStatus(res.get()) == PGRES_SINGLE_TUPLE;
        // Any result that is not a row (the final status, or an error) goes through
        // Connection::checked.
        if (!row)
            res = Connection::checked(conn, std::move(res));
        // The fields come from the first result, whether it is a row or the final status, so a
        // query with no rows still gets its fields.
        if (!described) {
            table = tableFor(res.get(), declared, source);
            described = true;
        }
        if (!row) {
            complete = true;
            continue;
        }
        appendRows(table, res.get(), source);
        // rowCount grows by one per row, so the check matches at 1024, 2048 and so on. Rows after
        // the last multiple are not reported. On cancellation an empty table is returned.
        if (table.rowCount() % reportEvery == 0) {
            read.addRows(reportEvery);
            if (read.isCancelled())
                return {};
        }
    }
    // complete stays false when the loop ends without any non-row result.
    if (!complete) // the connection ended without the statement's end
        Connection::checked(conn, nullptr);
    table.shrinkToFit();
    return table;
}

// Parameters are numbered from 1: callers pass the size after their push_back, so the first one is
// $1.
QString placeholder(size_t number) { return QLatin1Char('$') + QString::number(number); }

} // namespace

// Doubles embedded quotes and always wraps the name in quotes, so a"b becomes "a""b". Because
// quoting keeps case, Order matches only a column named exactly Order.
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

// Parameters are rebuilt in the order of the translated names. A parameter already present under
// the same name (ignoring case) keeps its value, kind and typed flag. A new one starts as untyped
// Text with no value. Names no longer in the SQL are dropped.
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

// While closed, the data set shows the declared fields. While open, its fields stay those of its
// rows until the next fetch.
void ResultSet::setDeclaredFields(FieldDefs fields)
{
    declared_ = std::move(fields);
    if (!isOpen())
        setFieldsOnly(declared_);
}

Param &ResultSet::findParam(const QString &name)
{
    // Reuses the const search; the const_cast is sound because *this is not const here. Throws
    // when the name is absent.
    return const_cast<Param &>(std::as_const(*this).findParam(name));
}

const Param &ResultSet::findParam(const QString &name) const
{
    for (const auto &p : params_)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    throw Error(QStringLiteral("Parameter '%1' not found").arg(name));
}

// Marks the kind as declared, so takeMasterValues will not replace it with the master field's
// kind.
void ResultSet::declareParam(const QString &name, FieldKind kind)
{
    Param &p = findParam(name);
    p.kind = kind;
    p.typed = true;
}

void ResultSet::setParam(const QString &name, const QVariant &value) { findParam(name).set(value); }

// The lambda captures copies of the SQL bytes, the parameter values and the declared fields, and
// fills table by reference while run() executes. If the read was cancelled, the table comes back
// empty.
Table ResultSet::fetch()
{
    if (!connection_)
        throw Error(QStringLiteral("The result set has no connection"));
    std::vector<PgParam> values;
    values.reserve(params_.size());
    for (const auto &p : params_)
        values.push_back(pgParam(p.kind, p.value, p.typed));
    Table table;
    BackgroundRead read(*connection_, objectName(),
                        [&table, sql = translated_.sql.toUtf8(), values = std::move(values),
                         declared = declared_](pg_conn *conn, BackgroundRead &r) {
                            table = readRows(conn, sql, values, declared, r);
                        });
    read.run();
    return table;
}

// A detail data set takes its master's current values before its first fetch.
void ResultSet::open()
{
    if (isOpen())
        return;
    if (master_)
        takeMasterValues();
    setRows(fetch());
}

// Pending edits are posted first, and the current key values are captured before new rows replace
// the old ones.
void ResultSet::refresh()
{
    if (!isOpen())
        return open();
    if (state() == State::Edit || state() == State::Insert)
        post();
    // Stay on the same record when the rows have a key, else at the same place.
    QVariantList key;
    if (recNo() >= 0)
        for (const QString &f : std::as_const(keyFields_))
            key << value(f);
    Table rows = fetch();
    std::vector<const Column *> keyColumns;
    // Each key field is looked up in the freshly fetched rows.
    for (const QString &f : std::as_const(keyFields_))
        keyColumns.push_back(&rows.column(rows.indexOf(f)));
    int keep = -1;
    // Linear search for the first row whose key values all match. With no key fields or no current
    // record, keep stays -1.
    for (size_t r = 0; !key.isEmpty() && keep < 0 && r < rows.rowCount(); ++r) {
        bool same = true;
        for (qsizetype k = 0; same && k < key.size(); ++k)
            same = keyColumns[size_t(k)]->value(r) == key[k];
        if (same)
            keep = int(r);
    }
    // Passes both the matched row (-1 when none) and the old position.
    setRows(std::move(rows), keep, recNo());
}

void ResultSet::setUpdatingTable(const QString &table, const QStringList &keyFields)
{
    updatingTable_ = table;
    keyFields_ = keyFields;
}

// Unregisters from the previous master before registering with the new one, so it is never a
// detail of two masters.
void ResultSet::setMaster(DataSet *master, const QStringList &fields)
{
    if (master_)
        master_->removeDetail(this);
    master_ = master;
    masterFields_ = fields;
    if (master_)
        master_->addDetail(this);
}

// Each master field name must also be a parameter name; findParam throws otherwise. The kind is
// adopted from the master field only if the parameter is still untyped. A closed master gives
// NULL.
void ResultSet::takeMasterValues()
{
    for (const QString &f : std::as_const(masterFields_)) {
        Param &p = findParam(f);
        const int col = master_->fieldIndex(f);
        if (!p.typed) {
            p.kind = master_->fields()[size_t(col)].kind;
            p.typed = true;
        }
        p.value = master_->isOpen() ? master_->value(col) : QVariant();
    }
}

// Does nothing while closed, because open will take the master's values itself.
void ResultSet::followMaster()
{
    if (!isOpen())
        return;
    takeMasterValues();
    setRows(fetch());
}

// Writing needs both an updating table and readOnly_ off.
void ResultSet::requireWritable() const
{
    if (readOnly_ || updatingTable_.isEmpty())
        throw Error(QStringLiteral("The result set cannot be modified"));
}

// Parameters are numbered in the order added: SET values first, then keys. For example, two
// columns and one key give "a"=$1, "b"=$2 where "id"=$3. Key values are read from the stored table
// row.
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
        const QVariant v = table().column(col).value(tableRow);
        // A key without a value is refused because "= NULL" never matches a row in SQL.
        if (!v.isValid())
            throw Error(QStringLiteral("Key field '%1' has no value").arg(key));
        where << quoteIdentifier(fields()[size_t(col)].name) + QLatin1Char('=') + add(fields()[size_t(col)].kind, v);
    }
    const QString sql = QStringLiteral("update %1 set %2 where %3")
                            .arg(quoteIdentifier(updatingTable_), sets.join(QLatin1String(", ")),
                                 where.join(QLatin1String(" and ")));
    // One row exactly, or nothing at all.
    const PgConnHandle conn = connection_->connect();
    // Runs on a separate connection inside a transaction, so the affected-row count from
    // PQcmdTuples can be checked before commit. "0" means no row matched, and any count above one
    // is rolled back.
    Connection::exec(conn.get(), "begin", {});
    const PgResultHandle res = Connection::exec(conn.get(), sql.toUtf8(), params);
    const QByteArray affected = PQcmdTuples(res.get());
    if (affected != "1") {
        Connection::exec(conn.get(), "rollback", {});
        throw Error(affected == "0"
                        ? QStringLiteral("The record was not found in %1: it was changed or deleted by another user")
                              .arg(updatingTable_)
                        : QStringLiteral("The update would change %1 rows of %2, not one").arg(QString::fromLatin1(affected), updatingTable_));
    }
    Connection::exec(conn.get(), "commit", {});
}

// Inserts only the given columns. With none, it uses "default values". It runs directly, outside
// any transaction.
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
    connection_->exec(sql, params);
}

} // namespace wms
