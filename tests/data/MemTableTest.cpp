/*
 * Tests of MemTable's JSON file form. A table holding one field of each kind is saved and loads
 * back row for row. Dates, date-times and integers are written in full and read back exactly,
 * while impossible or out-of-range values throw Error. A file whose field list or rows do not
 * match the table is refused with an error naming the file, and the table stays closed. Each file
 * lives in a QTemporaryDir, so nothing outlives its test.
 */
#include "data/dataset/MemTable.h"
#include "data/table/Error.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wms;

namespace {
// The two text fields that every file in the refusal test is checked against; a file listing any
// other fields does not match.
FieldDefs loginFields() { return {textField("company", 200), textField("userName", 200)}; }

// Overwrites path with exactly these bytes, the empty array included, so each bad case is read
// from a file of its own content.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

TEST(MemTable, SavedRowsLoadBackWithTheirKinds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tezmob.json"));
    // One field of each kind the file must keep apart, so a value saved as one kind cannot load
    // back as another.
    MemTable table({textField("company", 200), field("n", FieldKind::Integer), field("x", FieldKind::Float),
                    field("on", FieldKind::Boolean), field("day", FieldKind::Date), field("at", FieldKind::DateTime)});
    table.open();
    table.append();
    table.setValue(QStringLiteral("company"), QString::fromUtf8("Société \"Ăla\" 'x'"));
    table.setValue(QStringLiteral("n"), 7);
    table.setValue(QStringLiteral("x"), 2.5);
    table.setValue(QStringLiteral("on"), true);
    table.setValue(QStringLiteral("day"), QDate(2024, 2, 29));
    table.setValue(QStringLiteral("at"), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 1)));
    // The empty second row is saved too; the loop below expects every one of its values to load
    // back invalid rather than as zero or empty text.
    table.append(); // posts the first row; the second stays all empty
    table.saveToFile(path);

    MemTable loaded(table.fields());
    loaded.loadFromFile(path);
    ASSERT_EQ(loaded.recordCount(), 2);
    // Compares column by column so that a failure reports the column index c.
    for (int c = 0; c < int(table.fields().size()); ++c) {
        EXPECT_EQ(loaded.valueAt(0, c), table.valueAt(0, c)) << c;
        EXPECT_FALSE(loaded.valueAt(1, c).isValid()) << c;
    }
    // locate finds the row by an Integer value and moves the cursor to it, so recNo reads 0.
    EXPECT_TRUE(loaded.locate(QStringLiteral("n"), 7));
    EXPECT_EQ(loaded.recNo(), 0);
    // The lower-case "société" must not find "Société": locate is expected to match the stored
    // text exactly.
    EXPECT_FALSE(loaded.locate(QStringLiteral("company"), QStringLiteral("société")));
}

TEST(MemTable, DatesAndNumbersAreSavedWholeAndReadExactlyOrRefused)
{
    MemTable table({field("day", FieldKind::Date), field("at", FieldKind::DateTime), field("n", FieldKind::Integer),
                    field("big", FieldKind::BigInt)});
    // Wraps the given row objects in a file whose field list matches table, so each case below
    // differs only in its rows.
    const auto file = [](const char *row) {
        return QByteArray(R"({"fields":[{"name":"day","kind":"date"},{"name":"at","kind":"datetime"},)"
                          R"({"name":"n","kind":"integer"},{"name":"big","kind":"bigint"}],"rows":[)")
               + row + "]}";
    };
    // Microseconds and integers beyond a double's 53 bits come back as they were.
    table.fromJson(file(R"({"day":"2024-02-29","at":"2024-02-29T23:59:01.123456","n":-7,"big":9007199254740993},)"
                        R"({"day":"1969-12-31","at":"1969-12-31T23:59:59","n":null,"big":null})"));
    // Column 1 holds the date-time as a 64-bit integer; a remainder of 123456 modulo 1,000,000
    // shows that ".123456" survived whole.
    EXPECT_EQ(table.table().column(1).int64At(0) % 1000000, 123456);
    const QByteArray saved = table.toJson();
    // Each value must appear verbatim in the saved text: 9007199254740993 is 2^53 + 1, which a
    // double would round to 9007199254740992.
    for (const char *text : {"\"2024-02-29\"", "\"2024-02-29T23:59:01.123456\"", "9007199254740993", "\"1969-12-31\"",
                             "\"1969-12-31T23:59:59\""})
        EXPECT_TRUE(saved.contains(text)) << text << " not in " << saved.toStdString();
    MemTable again(table.fields());
    again.fromJson(saved);
    // Reading the saved text and saving it again must give identical bytes, so repeated round
    // trips cannot drift.
    EXPECT_EQ(again.toJson(), saved);

    // Every row here must throw Error: an impossible day, trailing text, a BC era, hour 24 or
    // minute 60, a date given for a date-time, a fraction or 2^32 for an integer, and a float or a
    // string for a bigint.
    for (const char *row : {R"({"day":"2024-02-30"})", R"({"day":"2024-02-29x"})", R"({"day":"0044-03-15 BC"})",
                            R"({"at":"2024-02-29T24:00:00"})", R"({"at":"2024-02-29 23:60:00"})",
                            R"({"at":"2024-02-29T23:59:01 BC"})", R"({"at":"2024-02-29"})", R"({"n":2.5})",
                            R"({"n":4294967296})", R"({"big":1e30})", R"({"big":"5"})"}) {
        // Only Error counts as a refusal: any other exception escapes and fails the test, and a
        // row that loads is reported with its text.
        try {
            table.fromJson(file(row));
            ADD_FAILURE() << "accepted: " << row;
        } catch (const Error &) {
        }
    }
}

TEST(MemTable, FileThatIsNotOurDataSetIsRefusedAndChangesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tezmob.json"));
    // A valid file is saved first, so the truncated case cuts real content in half rather than an
    // empty file.
    MemTable good(loginFields());
    good.open();
    good.append();
    good.setValue(QStringLiteral("company"), QStringLiteral("DEMO"));
    good.saveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();

    // Each case fails differently: cut short, not JSON, a different field list, a number in a text
    // field, rows that are not an array, and no bytes at all.
    const QByteArray bad[] = {
        whole.left(whole.size() / 2),                                      // truncated
        "not json at all",                                                 //
        R"({"fields":[{"name":"company","kind":"text"}],"rows":[]})",      // other fields
        R"({"fields":[{"name":"company","kind":"text"},{"name":"userName","kind":"text"}],"rows":[{"company":5}]})",
        R"({"fields":[{"name":"company","kind":"text"},{"name":"userName","kind":"text"}],"rows":"x"})",
        "",
    };
    for (const QByteArray &bytes : bad) {
        writeFile(path, bytes);
        // A fresh table per case, so one refusal cannot leave state for the next.
        MemTable table(loginFields());
        try {
            table.loadFromFile(path);
            ADD_FAILURE() << "accepted: " << bytes.toStdString();
        } catch (const Error &e) {
            // The message must name the file, so whoever reads it knows which file was refused.
            EXPECT_TRUE(e.message().contains(QLatin1String("tezmob.json"))) << e.message().toStdString();
        }
        // A refused load must leave the table closed, not half filled.
        EXPECT_FALSE(table.isOpen());
    }
}
