// A live refresh of the scan viewer's list of scans with every row selected
// (Ctrl+A) when one more scan comes: the UI thread's time to take the rows,
// keep the selection and the scroll position across them, and paint the grid.
// Needs no server: the rows are made in memory.
#include "data/pg/ResultSet.h"
#include "ui/GridLink.h"

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <benchmark/benchmark.h>

using namespace wms;

namespace {

const QStringList scanKey{QStringLiteral("id_tranz"), QStringLiteral("articol")};

// The scans of a document, by article as the viewer lists them; the scan
// numbered `added` is the one that just came, so it lands among the others.
Table scans(int count, int added)
{
    Table t({textField("id_tranz", 30), textField("articol", 200), field("cant", FieldKind::Float),
             textField("cod_bare", 48), textField("emitent", 100), textField("id_terminal", 50)});
    t.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        if (i == added)
            continue;
        const int article = i % 500;
        t.column(0).appendText("T" + std::to_string(1000000 + i));
        t.column(1).appendText("Articol de test " + std::to_string(article));
        t.column(2).appendFloat(1 + i % 7);
        t.column(3).appendText("594" + std::to_string(1000000000 + article));
        t.column(4).appendText(i % 3 ? "ana" : "ion");
        t.column(5).appendText("T" + std::to_string(i % 4));
    }
    t.commitRows(size_t(count - (added < count ? 1 : 0)));
    return t;
}

void refresh(benchmark::State &state)
{
    const int count = int(state.range(0));
    ResultSet scansRead;
    scansRead.setKeyFields(scanKey);
    QTableView grid;
    GridLink link(&grid, &scansRead,
                  {{"articol", {}, 500}, {"id_tranz", {}, 150}, {"cant", {}, 90}, {"cod_bare", {}, 110},
                   {"emitent", {}, 120}, {"id_terminal", {}, 90}});
    grid.resize(1100, 600);
    grid.show();
    for (auto _ : state) {
        state.PauseTiming();
        scansRead.refreshWith(scans(count, count / 2));
        Table next = scans(count, count); // the scan that was missing came
        grid.selectAll();
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() / 2);
        QCoreApplication::processEvents(); // the grid as the user sees it
        state.ResumeTiming();
        link.keepViewAcross(scanKey, [&] { scansRead.refreshWith(std::move(next)); });
        QCoreApplication::processEvents(); // the paint
    }
    state.counters["rows_selected"] = double(grid.selectionModel()->selectedRows().size());
}

} // namespace

BENCHMARK(refresh)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
