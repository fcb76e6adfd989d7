// The local filter over 1,000,000 rows in memory: the work of one keystroke
// in the filter dialog.
#include "data/filter/FilterExpr.h"

#include <QLocale>
#include <benchmark/benchmark.h>

using namespace wms;

namespace {

// Times the local filter over a million rows in memory, one benchmark per filter expression. The
// rows are built once by rows() and shared by every benchmark; run parses, binds and selects in
// each timed iteration and reports how many rows passed.
const Table &rows()
{
    // A static local, so the table is built on the first call, before any timed loop, and reused
    // by every later benchmark.
    static const Table table = [] {
        Table t({textField("articol", 200), field("are_scanari", FieldKind::Boolean),
                 field("data_doc", FieldKind::Date), field("data_listare", FieldKind::DateTime)});
        const size_t n = 1000000;
        t.reserve(n);
        const char *prefixes[] = {"ab", "Apa ", "Branza ", "Lapte ", "ABC ", "Ăbc "};
        for (size_t i = 0; i < n; ++i) {
            // For example, i = 1 gives "Apa articol 7919": the prefix cycles by i % 6, and the
            // multiply-and-modulo scatters the numbers.
            const std::string name = std::string(prefixes[i % 6]) + "articol " + std::to_string(i * 7919 % 1000003);
            t.column(0).appendText(name);
            t.column(1).appendBool(i % 3 == 0);
            t.column(2).appendInt32(int32_t(18262 + i % 1800));
            // Rows 0, 4, 8 and so on have no value here.
            if (i % 4 == 0)
                t.column(3).appendNull();
            else
                t.column(3).appendInt64(int64_t(18262 + i % 1800) * microsPerDay + int64_t(i % 86400) * 1000000);
        }
        t.commitRows(n);
        return t;
    }();
    return table;
}

void run(benchmark::State &state, const char *filter)
{
    const Table &t = rows();
    const QLocale locale(QLocale::Romanian, QLocale::Romania);
    size_t passed = 0;
    // Parsing and binding are inside the loop, so each iteration costs as much as one keystroke
    // does.
    for (auto _ : state) {
        const auto selected = FilterExpr::parse(QString::fromUtf8(filter)).bind(t.fields(), true, locale).select(t);
        passed = selected.size();
        benchmark::DoNotOptimize(selected.data());
    }
    // This is taken from the last iteration.
    state.counters["rows_passed"] = double(passed);
}

} // namespace

BENCHMARK_CAPTURE(run, like_prefix, "articol like 'ab%'")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, like_prefix_non_ascii, "articol like 'ăb%'")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, boolean, "are_scanari = True")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, date, "data_doc = '30.09.2021'")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, datetime_day, "data_listare = '30.09.2021'")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, is_null, "not data_listare = Null")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
