#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>

// The UI thread's own time on a CPU and, where the system tells it (Linux),
// its time ready to run but waiting for one: on a busy machine a gap can be
// the machine's rather than the program's.
struct ThreadTimes {
    double cpuMs = 0, waitMs = -1;
};

inline ThreadTimes threadTimes()
{
    ThreadTimes t;
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    t.cpuMs = double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6;
    std::ifstream schedstat("/proc/thread-self/schedstat"); // on a CPU, waiting for one (ns)
    double on = 0, waiting = 0;
    if (schedstat >> on >> waiting)
        t.waitMs = waiting / 1e6;
    return t;
}

// The largest gap between two turns of the event loop, and what the UI thread
// did in it: how long it ran, and how long it waited for a CPU; beside it, the
// longest the UI thread ran between two turns, which is the program's own part
// whatever else the machine runs.
class GapMeter {
public:
    struct Gap {
        double ms = 0, cpuMs = 0, waitMs = -1;
    };

    GapMeter() { restart(); }
    void restart()
    {
        since_.start();
        at_ = threadTimes();
    }
    // A turn came; expectedMs of the time since restart() was the timer's own interval.
    void turn(double expectedMs = 0)
    {
        const double gap = double(since_.nsecsElapsed()) / 1e6 - expectedMs;
        const ThreadTimes now = threadTimes();
        longestRunMs_ = std::max(longestRunMs_, now.cpuMs - at_.cpuMs);
        if (gap > largest_.ms)
            largest_ = {gap, now.cpuMs - at_.cpuMs, now.waitMs < 0 ? -1 : now.waitMs - at_.waitMs};
    }
    const Gap &largest() const { return largest_; }
    double longestRunMs() const { return longestRunMs_; }

    // "in it 8.1 ms run, 20.3 ms waiting for a CPU; longest run between two turns 8.1 ms"
    std::string said() const
    {
        char text[160];
        char waited[48] = "";
        if (largest_.waitMs >= 0)
            std::snprintf(waited, sizeof waited, ", %.1f ms waiting for a CPU", largest_.waitMs);
        std::snprintf(text, sizeof text, "in it %.1f ms run%s; longest run between two turns %.1f ms", largest_.cpuMs,
                      waited, longestRunMs_);
        return text;
    }

private:
    QElapsedTimer since_;
    ThreadTimes at_;
    Gap largest_;
    double longestRunMs_ = 0;
};

// How long the event loop stopped turning while an action ran: the largest
// gap between two ticks of a 10 ms timer, up to the action's end.
struct EventLoopRun {
    double totalMs = 0, largestGapMs = 0;
    int ticks = 0;
    GapMeter gaps; // what the UI thread did in them
};

inline EventLoopRun ticking(const std::function<void()> &action)
{
    EventLoopRun run;
    QElapsedTimer total;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        run.gaps.turn();
        run.gaps.restart();
        ++run.ticks;
    });
    ticker.start(10);
    total.start();
    run.gaps.restart();
    action();
    run.gaps.turn();
    run.largestGapMs = run.gaps.largest().ms;
    run.totalMs = double(total.nsecsElapsed()) / 1e6;
    return run;
}
