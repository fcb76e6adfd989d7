#pragma once

#include "data/pg/ResultSet.h"
#include "data/table/Error.h"
#include "rules/DocumentKey.h"

#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Follows one document while it is scanned and worked on, in the background:
// every few seconds a probe by key of what the lists are read from (the
// scans, each one's id and quantity; the document's lines, article and
// quantity; the barcodes of the articles scanned or on the document), and
// only when it changed, the lists read again. Nothing waits for it, nothing
// of it shows a window; what it brings goes to the callbacks. A lost link is
// tried again at the next interval; a statement the server refuses stops the
// following.
class ScanWatch : public QObject {
    Q_OBJECT
public:
    // The lists read again when something changed, whose parameters hold
    // the document's key; the probe asks over the first one's connection.
    explicit ScanWatch(std::vector<wms::ResultSet *> lists, QObject *parent = nullptr);
    ~ScanWatch() override;

    void setIntervalSeconds(int seconds) { timer_.setInterval(seconds * 1000); }
    int intervalSeconds() const { return timer_.interval() / 1000; }

    // Before the lists of a document are read: its probe, taken now and
    // waited for when asked (what the lists are about to show at least, for
    // later probes to be compared with); else, or when that probe fails, the
    // first probe after start() reads the lists again, to be sure. Only a
    // cancel is thrown: a probe that fails leaves the lists to be read.
    void settle(const wms::DocumentKey &document, bool probeNow);
    // Polls the settled document every interval; stop() stops, and what a
    // poll under way brings is not taken.
    void start();
    void stop();
    bool isFollowing() const { return timer_.isActive(); }

    // The lists read again, their rows whole, in the order given.
    std::function<void(std::vector<wms::Table> rows)> onRows;
    // What went wrong with the last poll: a lost link and when the next try
    // comes, or the server's message and that following stopped; an empty
    // text once a poll works again.
    std::function<void(const QString &problem)> onStatus;

private:
    void poll();
    void probed();
    void listsRead();
    void report(const wms::Error *problem);

    const std::vector<wms::ResultSet *> lists_;
    wms::ResultSet probe_;
    QTimer timer_;
    std::unique_ptr<wms::ResultSet::QuietRead> probeRead_;
    std::vector<std::unique_ptr<wms::ResultSet::QuietRead>> listReads_; // empty unless the lists are being read
    std::optional<QVariantList> seen_;  // the probe the lists shown were read after
    std::optional<QVariantList> fresh_; // the probe the lists being read follow
    bool troubled_ = false;
};
