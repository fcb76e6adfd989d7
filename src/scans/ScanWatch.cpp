#include "scans/ScanWatch.h"

#include "data/table/Error.h"
#include "scans/ScanQueries.h"

#include <QTime>
#include <algorithm>

using namespace wms;


namespace {

QVariantList firstRow(const Table &table)
{
    QVariantList values;
    for (int c = 0; c < table.columnCount(); ++c)
        values << (table.rowCount() > 0 ? table.column(c).value(0) : QVariant());
    return values;
}

} // namespace

ScanWatch::ScanWatch(std::vector<ResultSet *> lists, QObject *parent)
    : QObject(parent), lists_(std::move(lists)), probe_(lists_.front()->connection(), QString::fromUtf8(scanProbeSql))
{
    probe_.declareParam(QStringLiteral("pdata_doc"), FieldKind::Date);
    probe_.declareParam(QStringLiteral("ptip_doc"), FieldKind::Text);
    probe_.declareParam(QStringLiteral("pnr_doc"), FieldKind::Text);
    setIntervalSeconds(5);
    connect(&timer_, &QTimer::timeout, this, &ScanWatch::poll);
}

ScanWatch::~ScanWatch() = default;

void ScanWatch::settle(const DocumentKey &document, bool probeNow)
{
    stop();
    seen_.reset();
    setKeyParams(probe_, document, documentScansKey);
    if (!probeNow)
        return;
    probe_.close();
    try {
        probe_.open();
    } catch (const Error &e) {
        if (e.isCancelled())
            throw;
        return; // the lists are read all the same; following says why it cannot go on
    }
    seen_ = firstRow(probe_.table());
}

void ScanWatch::start()
{
    timer_.start();
    poll();
}

void ScanWatch::stop()
{
    timer_.stop();
    // Reads still under way are cancelled and left to end by themselves, so
    // that a server that no longer answers holds nothing up; what they bring
    // is not wanted.
    probeRead_.reset();
    listReads_.clear();
    fresh_.reset();
    troubled_ = false;
}

void ScanWatch::poll()
{
    if (probeRead_ || !listReads_.empty())
        return; // the last poll is not over
    if (jobs::isWaiting())
        return; // a handler waits for a job of its own: the following holds until it is over
    try {
        probeRead_ = probe_.startQuietRead(this, [this] { probed(); });
    } catch (const Error &e) {
        report(&e);
    }
}

void ScanWatch::probed()
{
    if (!probeRead_ || !probeRead_->isFinished())
        return;
    QVariantList now;
    try {
        now = firstRow(std::exchange(probeRead_, {})->take());
    } catch (const Error &e) {
        return report(&e);
    }
    report(nullptr);
    if (now == seen_)
        return;
    fresh_ = now;
    try {
        for (const ResultSet *list : lists_)
            listReads_.push_back(list->startQuietRead(this, [this] { listsRead(); }));
    } catch (const Error &e) {
        listReads_.clear();
        report(&e);
    }
}

void ScanWatch::listsRead()
{
    if (listReads_.size() < lists_.size()
        || !std::all_of(listReads_.begin(), listReads_.end(), [](const auto &read) { return read->isFinished(); }))
        return;
    std::vector<Table> rows;
    try {
        for (const auto &read : std::exchange(listReads_, {}))
            rows.push_back(read->take());
    } catch (const Error &e) {
        return report(&e);
    }
    seen_ = fresh_;
    if (onRows)
        onRows(std::move(rows));
}

void ScanWatch::report(const Error *problem)
{
    const bool linkLost = problem && problem->kind() == ErrorKind::Network;
    if (problem && !linkLost)
        stop(); // asking again would only be refused again
    if (!problem && !std::exchange(troubled_, false))
        return;
    troubled_ = problem != nullptr;
    QString line;
    if (problem) {
        const QString message = problem->message().section(QLatin1Char('\n'), 0, 0);
        if (linkLost) {
            const QTime next = QTime::currentTime().addMSecs(timer_.interval());
            line = QStringLiteral("Legatura cu serverul s-a pierdut (%1); se reincearca la %2")
                       .arg(message, next.toString(QStringLiteral("HH:mm:ss")));
        } else {
            line = QStringLiteral("Urmarirea scanarilor s-a oprit: %1").arg(message);
        }
    }
    if (onStatus)
        onStatus(line);
}
