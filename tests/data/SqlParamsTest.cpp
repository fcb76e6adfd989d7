/*
 * Checks translateNamedParameters, which turns :name placeholders into numbered $n parameters and
 * returns their names in order of first use. Text inside literals, quoted identifiers, comments
 * and dollar quotes is left as it is, and :: casts stay casts.
 */
#include "data/pg/SqlParams.h"

#include <gtest/gtest.h>

using namespace wms;

TEST(SqlParams, NamedParametersBecomeNumberedOutsideLiteralsCommentsAndCasts)
{
    struct Case {
        const char *sql, *expected, *names;
    };
    // A repeated name reuses its number. Names match regardless of case and keep their first
    // spelling ("P"). Nested block comments hide everything up to their last close.
    const Case cases[] = {
        {"select * from emitent where emitent = :pEmitent and operator_parola = :pP",
         "select * from emitent where emitent = $1 and operator_parola = $2", "pEmitent,pP"},
        {"where a >= :pDataIncep and b between :pDataIncep and :pDataSf",
         "where a >= $1 and b between $1 and $2", "pDataIncep,pDataSf"},
        {"where x = :P and y = :p", "where x = $1 and y = $1", "P"}, // names ignore case
        {"select ':not_a_param', 'it''s :no' , :real", "select ':not_a_param', 'it''s :no' , $1", "real"},
        {"select E'\\' :still_text', :x", "select E'\\' :still_text', $1", "x"},
        {"select \"col:name\", :x::date, now()::text", "select \"col:name\", $1::date, now()::text", "x"},
        {"select 1 -- :comment\n, :a /* :b /* :nested */ :c */ , :d",
         "select 1 -- :comment\n, $1 /* :b /* :nested */ :c */ , $2", "a,d"},
        {"select $q$ :inside $q$, :after", "select $q$ :inside $q$, $1", "after"},
        {"select * from o_q_scanare_stoc_doc(:pdatadoc, :ptipdoc, :pnrdoc);",
         "select * from o_q_scanare_stoc_doc($1, $2, $3);", "pdatadoc,ptipdoc,pnrdoc"},
    };
    for (const Case &c : cases) {
        const TranslatedSql t = translateNamedParameters(QString::fromUtf8(c.sql));
        EXPECT_EQ(t.sql.toStdString(), c.expected) << c.sql;
        // The names are joined with commas, so their order and count are checked in one
        // comparison.
        EXPECT_EQ(t.names.join(QLatin1Char(',')).toStdString(), c.names) << c.sql;
    }
}
