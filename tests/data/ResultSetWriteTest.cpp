// Edits posted to the result set's updating table: an update by the row's
// key, or an insert of the columns set.
#include "data/ResultSetFixture.h"

#include <QTimeZone>

using namespace wms;

TEST_F(ResultSetTest, PostedEditUpdatesTheRowByItsKey)
{
    ResultSet docs(&db.connection(), QString::fromUtf8(docSql), docFields);
    docs.setUpdatingTable(QStringLiteral("doc"), {"data_doc", "tip_doc", "nr_doc"});
    docs.open();
    docs.moveTo(1); // BT 2
    const QDateTime stamp(QDate(2024, 3, 5), QTime(13, 45, 10));
    docs.edit();
    docs.setValue(QStringLiteral("data_listare"), stamp);
    docs.post();
    // A successful post leaves Edit for Browse, and the posted value must be visible both in the
    // set and in the table.
    EXPECT_EQ(docs.state(), DataSet::State::Browse);
    EXPECT_EQ(docs.value(QStringLiteral("data_listare")).toDateTime(), stamp);
    EXPECT_EQ(db.exec(QStringLiteral("select data_listare from doc where tip_doc = 'BT'")),
              QStringLiteral("2024-03-05 13:45:10"));
    EXPECT_EQ(db.exec(QStringLiteral("select count(*) from doc where data_listare is not null")), QStringLiteral("1"));

    docs.edit();
    // An empty QVariant is posted as null, so the count of dated rows drops back from 1 to 0.
    docs.setValue(QStringLiteral("data_listare"), QVariant());
    docs.post();
    EXPECT_EQ(db.exec(QStringLiteral("select count(*) from doc where data_listare is not null")), QStringLiteral("0"));
}

TEST_F(ResultSetTest, UpdateThatTouchesNoRowFailsAndCancelRestores)
{
    ResultSet docs(&db.connection(), QString::fromUtf8(docSql), docFields);
    docs.setUpdatingTable(QStringLiteral("doc"), {"data_doc", "tip_doc", "nr_doc"});
    docs.open();
    // The document is removed on the server after open, so the later update's key no longer
    // matches any row.
    db.exec(QStringLiteral("delete from doc where tip_doc = 'AVZ_C'"));
    docs.edit();
    docs.setValue(QStringLiteral("data_listare"), QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
    // A post that touches no row must report a message and stay in Edit, so the change is neither
    // lost nor taken as saved.
    EXPECT_FALSE(messageOf([&] { docs.post(); }).isEmpty());
    EXPECT_EQ(docs.state(), DataSet::State::Edit);
    // cancel drops the unposted value, and the field reads null again, as it did before the edit.
    docs.cancel();
    EXPECT_TRUE(docs.isNull(QStringLiteral("data_listare")));

    // The server's own message comes through: a type code too long for the column.
    docs.moveTo(1);
    // This set is built without a field list, unlike docs, so the forty digits reach the server
    // and the "too long" text comes from the server's own error.
    ResultSet raw(&db.connection(), QStringLiteral("select data_doc, tip_doc, nr_doc from doc"));
    raw.setUpdatingTable(QStringLiteral("doc"), {"data_doc", "tip_doc", "nr_doc"});
    raw.open();
    raw.edit();
    raw.setValue(QStringLiteral("nr_doc"), QString(40, QLatin1Char('9')));
    EXPECT_TRUE(messageOf([&] { raw.post(); }).contains(QLatin1String("too long")));
}

TEST_F(ResultSetTest, DateTimeKeyReadAndWrittenBackFindsExactlyItsRow)
{
    // Keys a microsecond apart: a key cut to milliseconds would find none of them.
    db.exec(QStringLiteral("create table stamps (t timestamp primary key, note text);"
                           "insert into stamps values ('2024-05-10 08:00:00.123456', null),"
                           " ('2024-05-10 08:00:00.123457', null), ('2024-05-10 08:00:00.123', null),"
                           " ('1969-12-31 23:59:59.999999', null)"));
    ResultSet stamps(&db.connection(), QStringLiteral("select t, note from stamps order by t"));
    // The key is the timestamp alone, so each post's update finds its row only if the key keeps
    // the full microsecond fraction.
    stamps.setUpdatingTable(QStringLiteral("stamps"), {QStringLiteral("t")});
    stamps.open();
    ASSERT_EQ(stamps.recordCount(), 4);
    // Ordered by t, the rows come as 1969, then .123, .123456 and .123457. The 1969 row lies
    // before 1970.
    for (int row = 0; row < 4; ++row) {
        stamps.moveTo(row);
        stamps.edit();
        stamps.setValue(QStringLiteral("note"), QStringLiteral("n%1").arg(row));
        stamps.post();
    }
    // to_char with 'SS.US' gives the seconds with six fraction digits. Each note matching its
    // row's place in the order proves that every update found exactly its own row.
    EXPECT_EQ(db.exec(QStringLiteral("select string_agg(to_char(t, 'SS.US') || '=' || note, ' ' order by t) from stamps")),
              QStringLiteral("59.999999=n0 00.123000=n1 00.123456=n2 00.123457=n3"));

    // With a time zone the fraction is kept too.
    ResultSet zoned(&db.connection(), QStringLiteral("select timestamptz '2024-05-10 08:00:00.654321+02' as t"));
    zoned.open();
    // The column's 64-bit value keeps microseconds: its remainder by a million is the fraction,
    // 654321.
    EXPECT_EQ(zoned.table().column(0).int64At(0) % 1000000, 654321);

    // Before Christ is beyond what the program shows: no value, never the same day AD.
    ResultSet ancient(&db.connection(), QStringLiteral("select date '0044-03-15 BC' as d, timestamp '0044-03-15 12:00 BC' as t"));
    ancient.open();
    // Dates and timestamps before Christ are read as null, never as a value.
    EXPECT_TRUE(ancient.isNull(QStringLiteral("d")));
    EXPECT_TRUE(ancient.isNull(QStringLiteral("t")));

    // A zone's local mean time is an offset with seconds ("+01:44:24"): all of it counts.
    db.exec(QStringLiteral("alter database %1 set timezone = 'Europe/Bucharest'").arg(db.name()));
    ResultSet meanTime(&db.connection(), QStringLiteral("select timestamptz '1850-01-01 12:00:00+00' as t"));
    meanTime.open();
    // The expected value is the same instant converted to the program's local time, so the read
    // must use the whole offset the server sends, seconds included.
    EXPECT_EQ(meanTime.value(QStringLiteral("t")).toDateTime(),
              QDateTime(QDate(1850, 1, 1), QTime(12, 0), QTimeZone::utc()).toLocalTime());
}

TEST_F(ResultSetTest, PostedAppendInsertsTheSetColumns)
{
    ResultSet log(&db.connection(), QStringLiteral("select utiliz, aplic, actiune from super_login_log_apl"),
                  {textField("utiliz", 200), textField("aplic", 200), textField("actiune", 100)});
    // With an empty key list, the append is posted as an insert of only the columns that were set.
    log.setUpdatingTable(QStringLiteral("super_login_log_apl"), {});
    log.open();
    log.append();
    log.setValue(QStringLiteral("utiliz"), QStringLiteral("ana"));
    log.setValue(QStringLiteral("aplic"), QStringLiteral("Wwmsxq"));
    log.setValue(QStringLiteral("actiune"), QStringLiteral("in"));
    log.post();
    // The appended row stays in the set after the post.
    EXPECT_EQ(log.recordCount(), 1);
    // data_ora is neither selected nor set, yet it must fall within the last minute, so the server
    // fills it in on insert.
    EXPECT_EQ(db.exec(QStringLiteral("select utiliz || '/' || aplic || '/' || actiune || '/' || "
                                     "(data_ora > now() - interval '1 minute') from super_login_log_apl")),
              QStringLiteral("ana/Wwmsxq/in/true"));
}
