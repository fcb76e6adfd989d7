#pragma once

#include "data/dataset/Job.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class QEventLoop;
class QWidget;

namespace wms {

// The program's way of waiting for a job the user asked for, with the windows
// painting. The user's input waits too, in order, until the handler that
// asked has returned, so that no handler starts in the middle of another;
// keys typed before the progress window shows reach their widget after the
// wait. After 300 ms an application-modal window shows what runs, how far it
// is and Cancel, and has the keyboard: Esc, its close box and Cancel stop the
// job (a write once sent, or a file being put in place, cannot be stopped:
// it shows no Cancel, and a Cancel that comes too late leaves the window
// until it is done). Closing the window a job was asked from stops it and
// every job waited for inside its wait. A program that quits ends every wait.
class JobWait : public QObject, public JobWaiter {
    Q_OBJECT
public:
    using QObject::QObject;

    void wait(Job &job) override;
    bool isWaiting() const override { return !waits_.empty(); }
    bool isQuitting() const override { return quitting_; }

    // The progress window's object name, for whoever looks for it.
    static const char *windowName();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Waiting {
        Job *job;
        QEventLoop *loop;
        QPointer<QWidget> owner; // the window it was asked from
    };
    void waitInProgressWindow(Job &job, QEventLoop &loop, QWidget *owner);
    void deliverHeldInput();

    std::vector<Waiting> waits_; // nested, innermost last
    bool holdingInput_ = false;  // while the deferred input is taken in
    bool quitting_ = false;      // the last wait ended as the program quits
    // Input methods send their text straight to the focused widget, past the
    // event loop's deferral: held here until the wait is over, with the keys
    // taken in before the progress window shows.
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> heldInput_;
};

} // namespace wms
