#pragma once

#include "data/PgConnection.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class QEventLoop;
class QWidget;

namespace wms {

// Waits for a read with the windows painting. The user's input waits too,
// in order, until the handler that asked has returned, so that no handler
// starts in the middle of another; keys typed before the progress window
// shows reach their widget after the wait; after 300 ms an application-modal window
// shows what is read, the rows so far and Cancel, and has the keyboard: Esc,
// its close box and Cancel stop the read. Closing the window the read was
// asked from, or quitting the program, stops it too.
class ReadProgress : public QObject, public ReadWaiter {
    Q_OBJECT
public:
    using QObject::QObject;

    void wait(BackgroundRead &read) override;

    // The progress window's object name, for whoever looks for it.
    static const char *windowName();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void deliverHeldInput();

    BackgroundRead *read_ = nullptr; // the innermost read waited for
    QEventLoop *loop_ = nullptr;     // and its wait
    QPointer<QWidget> owner_;        // the window it was asked from
    int depth_ = 0;                  // waits in progress, nested
    bool holdingInput_ = false;      // while the deferred input is taken in
    // Input methods send their text straight to the focused widget, past the
    // event loop's deferral: held here until the wait is over.
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> heldInput_;
};

} // namespace wms
