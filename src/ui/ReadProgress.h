#pragma once

#include "data/PgConnection.h"

#include <QObject>

namespace wms {

// Waits for a read with the windows painting. Input to the windows is held
// off meanwhile, so that no handler starts in the middle of another; after
// 300 ms a modal window shows what is read, the rows so far and Cancel.
// Closing a window or quitting the program cancels the read too.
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
    BackgroundRead *read_ = nullptr; // the innermost read waited for
    int depth_ = 0;                  // waits in progress, nested
};

} // namespace wms
