#pragma once

class QWidget;

namespace wms {

// Shows a shared window over the window that asks for it, as its own: it
// stays above that window and takes input while that window is modal.
void showOver(QWidget *window, QWidget *caller);

} // namespace wms
