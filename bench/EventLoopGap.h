#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <functional>

// How long the event loop stopped turning while an action ran: the largest
// gap between two ticks of a 10 ms timer, up to the action's end.
struct EventLoopRun {
    double totalMs = 0, largestGapMs = 0;
    int ticks = 0;
};

inline EventLoopRun ticking(const std::function<void()> &action)
{
    EventLoopRun run;
    QElapsedTimer total, sinceTick;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        run.largestGapMs = std::max(run.largestGapMs, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
        ++run.ticks;
    });
    ticker.start(10);
    total.start();
    sinceTick.start();
    action();
    run.largestGapMs = std::max(run.largestGapMs, double(sinceTick.nsecsElapsed()) / 1e6);
    run.totalMs = double(total.nsecsElapsed()) / 1e6;
    return run;
}
