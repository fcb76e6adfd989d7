#include "scans/ScanWatch.h"

#include "data/Error.h"
#include "scans/ScanQueries.h"

#include <QTime>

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

ScanWatch::ScanWatch(ResultSet &articles, ResultSet &scans, QObject *parent)
    : QObject(parent), articles_(articles), scans_(scans), probe_(scans.connection(), QString::fromUtf8(scanProbeSql))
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
    for (auto *read : {&probeRead_, &articlesRead_, &scansRead_})
        read->reset();
    fresh_.reset();
    troubled_ = false;
}

void ScanWatch::poll()
{
    if (probeRead_ || articlesRead_ || scansRead_)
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
        articlesRead_ = articles_.startQuietRead(this, [this] { listsRead(); });
        scansRead_ = scans_.startQuietRead(this, [this] { listsRead(); });
    } catch (const Error &e) {
        articlesRead_.reset();
        report(&e);
    }
}

void ScanWatch::listsRead()
{
    if (!articlesRead_ || !scansRead_ || !articlesRead_->isFinished() || !scansRead_->isFinished())
        return;
    Table articles, scans;
    try {
        articles = std::exchange(articlesRead_, {})->take();
        scans = std::exchange(scansRead_, {})->take();
    } catch (const Error &e) {
        scansRead_.reset();
        return report(&e);
    }
    seen_ = fresh_;
    if (onRows)
        onRows(std::move(articles), std::move(scans));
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
