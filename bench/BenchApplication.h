#pragma once

#include "ui/JobWait.h"

#include <QApplication>

// The program's application object as a benchmark needs it: offscreen unless
// a platform is given, and reads waited for as the program waits for them.
class BenchApplication {
public:
    BenchApplication(int &argc, char **argv) : app_((offscreenUnlessGiven(), argc), argv)
    {
        wms::jobs::setWaiter(&jobWait_);
    }
    ~BenchApplication() { wms::jobs::setWaiter(nullptr); }
    BenchApplication(const BenchApplication &) = delete;
    BenchApplication &operator=(const BenchApplication &) = delete;

private:
    static void offscreenUnlessGiven()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QApplication app_;
    wms::JobWait jobWait_;
};
