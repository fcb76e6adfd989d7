#include "data/Error.h"
#include "data/MemTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wms;

namespace {
FieldDefs loginFields() { return {textField("company", 200), textField("userName", 200)}; }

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
    table.append(); // posts the first row; the second stays all empty
    table.saveToFile(path);

    MemTable loaded(table.fields());
    loaded.loadFromFile(path);
    ASSERT_EQ(loaded.recordCount(), 2);
    for (int c = 0; c < int(table.fields().size()); ++c) {
        EXPECT_EQ(loaded.valueAt(0, c), table.valueAt(0, c)) << c;
        EXPECT_FALSE(loaded.valueAt(1, c).isValid()) << c;
    }
    EXPECT_TRUE(loaded.locate(QStringLiteral("n"), 7));
    EXPECT_EQ(loaded.recNo(), 0);
    EXPECT_FALSE(loaded.locate(QStringLiteral("company"), QStringLiteral("société")));
}

TEST(MemTable, FileThatIsNotOurDataSetIsRefusedAndChangesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tezmob.json"));
    MemTable good(loginFields());
    good.open();
    good.append();
    good.setValue(QStringLiteral("company"), QStringLiteral("DEMO"));
    good.saveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();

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
        MemTable table(loginFields());
        try {
            table.loadFromFile(path);
            ADD_FAILURE() << "accepted: " << bytes.toStdString();
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("tezmob.json"))) << e.message().toStdString();
        }
        EXPECT_FALSE(table.isOpen());
    }
}
