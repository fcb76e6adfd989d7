#pragma once

#include <QTimer>
#include <functional>
#include <memory>

class QProgressDialog;

// The progress window of a read in progress while it shows; nullptr otherwise.
QProgressDialog *visibleProgressWindow();

// From the event loop (a read's wait turns it too): runs action once, as soon
// as condition holds, polling every 10 ms until the returned timer goes.
std::unique_ptr<QTimer> once(std::function<bool()> condition, std::function<void()> action);

// Read workers of this process that are still there.
int readThreadCount();
