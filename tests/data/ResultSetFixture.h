/*
 * Shared setup for the ResultSet tests: a scratch database loaded from the documents script, the
 * field definitions and query that read its doc table, and messageOf, which turns a thrown Error
 * into its text.
 */
#pragma once

#include "data/pg/ResultSet.h"
#include "data/table/Error.h"
#include "support/TestDb.h"

#include <functional>
#include <gtest/gtest.h>

// A scratch company of a few documents, and the result set's tests' ways to
// look at it.
inline const wms::FieldDefs docFields{
    wms::field("data_doc", wms::FieldKind::Date, true), wms::textField("tip_doc", 7, true),
    wms::textField("nr_doc", 15, true), wms::textField("partener", 100),
    wms::field("data_listare", wms::FieldKind::DateTime)};

// The extra not_declared column lets tests see undeclared columns dropped; ordering by the three
// key fields fixes each row's position.
inline const char *const docSql = "select data_doc, tip_doc, nr_doc, partener, data_listare, 42 as not_declared "
                                  "from doc order by data_doc, tip_doc, nr_doc";

class ResultSetTest : public ::testing::Test {
protected:
    ScratchDatabase db{testFile(QStringLiteral("data/documents.sql"))};
};

// Returns "<no error>" when f does not throw, so a contains() check on the result fails;
// exceptions other than Error propagate.
inline QString messageOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const wms::Error &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}
