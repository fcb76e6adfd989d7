// libFuzzer target: any text given to a result set's local filter is either
// bound and evaluated or refused with an Error, never a crash.
#include "data/filter/FilterExpr.h"
#include "data/table/Error.h"

#include <QLocale>

using namespace wms;

namespace {
const Table &sample()
{
    static const Table table = [] {
        Table t({textField("articol", 200), textField("tip_doc", 7), field("are_scanari", FieldKind::Boolean),
                 field("data_doc", FieldKind::Date), field("data_listare", FieldKind::DateTime),
                 field("cant", FieldKind::Float), field("scv", FieldKind::Integer), field("nr", FieldKind::BigInt)});
        for (int i = 0; i < 4; ++i) {
            const size_t r = t.appendRow();
            if (i == 3)
                continue; // a row of no values
            t.column(0).setValue(r, i == 1 ? QString::fromUtf8("Ăbc 'x'") : QStringLiteral("ab%_"));
            t.column(1).setValue(r, QStringLiteral("NIR"));
            t.column(2).setValue(r, i % 2 == 0);
            t.column(3).setValue(r, QDate(2021, 9, 30).addDays(i));
            t.column(4).setValue(r, QDateTime(QDate(2021, 9, 30), QTime(i, 30)));
            t.column(5).setValue(r, 2.5 * i);
            t.column(6).setValue(r, i);
            t.column(7).setValue(r, qlonglong(i) << 40);
        }
        return t;
    }();
    return table;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    std::vector<BoundFilter> bound;
    try {
        const FilterExpr expr = FilterExpr::parse(text);
        for (bool ci : {true, false})
            bound.push_back(expr.bind(sample().fields(), ci, QLocale(QLocale::Romanian, QLocale::Romania)));
    } catch (const Error &) {
        return 0;
    }
    // Once bound, evaluating fails no more: an Error here escapes and counts as a crash.
    for (const BoundFilter &filter : bound)
        filter.select(sample());
    return 0;
}
