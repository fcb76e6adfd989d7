// The document list's query, as the program runs it, against the text it was
// given: same columns, same rows in the same order, every value and NULL alike.
#include "data/pg/SqlParams.h"
#include "documents/DocumentQueries.h"
#include "documents/GivenDocumentListSql.h"
#include "support/TestDb.h"

#include <QHash>
#include <algorithm>
#include <gtest/gtest.h>
#include <libpq-fe.h>

using namespace wms;

namespace {

struct Search {
    QDate from;
    QString workPoint;
};

std::string describe(const Search &s)
{
    return (s.from.toString(Qt::ISODate) + QLatin1Char(' ') + s.workPoint).toStdString();
}

// A listing as text: its columns (name, type, modifier) and one line per row,
// each value quoted or NULL.
struct Listing {
    QStringList columns;
    QStringList rows;
    int severalSourcesListed = 0;
};

class DocumentListQueryTest : public ::testing::Test {
protected:
    void load(const QString &fixture)
    {
        db = std::make_unique<ScratchDatabase>(testFile(fixture));
        // Receiving notes with more than one supplier invoice, with those, least first.
        const PgResultHandle res = db->connection().exec(QStringLiteral(
            "select data_doc || ' ' || tip_doc || ' ' || nr_doc,"
            "       string_agg(data_doc_sursa || ' ' || tip_doc_sursa || ' ' || nr_doc_sursa, '|'"
            "                  order by data_doc_sursa, tip_doc_sursa, nr_doc_sursa)"
            " from doc_creare where tip_doc = 'NIR' and tip_doc_sursa = 'FactFI'"
            " group by data_doc, tip_doc, nr_doc having count(*) > 1"));
        for (int r = 0; r < PQntuples(res.get()); ++r)
            severalSources.insert(QString::fromUtf8(PQgetvalue(res.get(), r, 0)),
                                  QString::fromUtf8(PQgetvalue(res.get(), r, 1)).split(QLatin1Char('|')));
    }

    // Runs one text. Of several supplier invoices the given text shows any one
    // (its choice is undefined) and the rewrite the least: once that is
    // checked, both show the same placeholder for them.
    Listing list(const QString &sql, const Search &s, bool leastSource)
    {
        const TranslatedSql t = translateNamedParameters(sql);
        std::vector<PgParam> params;
        for (const QString &name : t.names)
            params.push_back(name == QLatin1String("pDataIncep") ? pgParam(FieldKind::Date, s.from)
                                                                 : pgParam(FieldKind::Text, s.workPoint));
        const PgResultHandle res = db->connection().exec(t.sql, params);
        const PGresult *r = res.get();

        const auto text = [r](int row, int c) { return QString::fromUtf8(PQgetvalue(r, row, c)); };
        const auto three = [&](int row, int c) { // a document's key, or a source's
            return QStringList{text(row, c), text(row, c + 1), text(row, c + 2)}.join(QLatin1Char(' '));
        };

        Listing out;
        for (int c = 0; c < PQnfields(r); ++c)
            out.columns << QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(PQfname(r, c))).arg(PQftype(r, c)).arg(
                PQfmod(r, c));
        const int source = PQfnumber(r, "data_doc_sursa");
        for (int row = 0; row < PQntuples(r); ++row) {
            QStringList values;
            for (int c = 0; c < PQnfields(r); ++c)
                values << (PQgetisnull(r, row, c) ? QStringLiteral("NULL")
                                                  : QLatin1Char('\'') + text(row, c) + QLatin1Char('\''));
            const auto several = severalSources.constFind(three(row, 0));
            if (source >= 0 && several != severalSources.constEnd()) {
                const QString shown = three(row, source);
                if (leastSource)
                    EXPECT_EQ(shown.toStdString(), several->first().toStdString()) << describe(s);
                else
                    EXPECT_TRUE(several->contains(shown)) << shown.toStdString() << ' ' << describe(s);
                values[source] = values[source + 1] = values[source + 2] = QStringLiteral("<one of several>");
                ++out.severalSourcesListed;
            }
            out.rows << values.join(QLatin1Char(' '));
        }
        return out;
    }

    // Both texts for each search; returns the rewrite's listings.
    std::vector<Listing> expectSameListings(const std::vector<Search> &searches)
    {
        std::vector<Listing> out;
        for (const Search &s : searches) {
            const Listing given = list(QString::fromUtf8(givenDocumentListSql), s, false);
            const Listing rewrite = list(QString::fromUtf8(documentListSql), s, true);
            EXPECT_EQ(rewrite.columns.join(QStringLiteral(", ")).toStdString(),
                      given.columns.join(QStringLiteral(", ")).toStdString())
                << describe(s);
            EXPECT_EQ(rewrite.rows.size(), given.rows.size()) << describe(s);
            for (qsizetype i = 0; i < std::min(given.rows.size(), rewrite.rows.size()); ++i)
                if (rewrite.rows[i] != given.rows[i]) {
                    ADD_FAILURE() << describe(s) << ", row " << i << "\n  given:   " << given.rows[i].toStdString()
                                  << "\n  rewrite: " << rewrite.rows[i].toStdString();
                    break;
                }
            out.push_back(rewrite);
        }
        return out;
    }

    std::unique_ptr<ScratchDatabase> db;
    QHash<QString, QStringList> severalSources;
};

} // namespace

TEST_F(DocumentListQueryTest, ListsWhatTheGivenTextListsOnTheListingRulesFixture)
{
    load(QStringLiteral("documents/listing_rules.sql"));
    const std::vector<Listing> listings = expectSameListings({{QDate(2024, 5, 8), QStringLiteral("PL1")},
                                                              {QDate(2024, 5, 10), QStringLiteral("PL1")},
                                                              {QDate(2024, 5, 1), QStringLiteral("PL2")},
                                                              {QDate(2024, 7, 1), QStringLiteral("PL1")}});
    EXPECT_EQ(listings[0].rows.size(), 12); // as the browser's own test lists them
}

TEST_F(DocumentListQueryTest, ListsWhatTheGivenTextListsOnGeneratedDocuments)
{
    load(QStringLiteral("documents/generated_documents.sql"));
    ASSERT_GT(severalSources.size(), 50);
    const std::vector<Listing> listings = expectSameListings({{QDate(2024, 5, 10), QStringLiteral("PL1")},
                                                              {QDate(2024, 5, 6), QStringLiteral("PL1")},
                                                              {QDate(2024, 5, 14), QStringLiteral("PL1")},
                                                              {QDate(2024, 5, 8), QStringLiteral("PL2")}});
    // The fixture is worth comparing on: many rows, among them receiving notes
    // whose source had to be chosen.
    EXPECT_GT(listings[0].rows.size(), 200);
    EXPECT_GT(listings[0].severalSourcesListed, 10);
}
