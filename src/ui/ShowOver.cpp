#include "ui/ShowOver.h"

#include "ui/WindowPlaces.h"

#include <QWidget>
#include <QWindow>

namespace wms {

void showOver(QWidget *window, QWidget *caller)
{
    // Transient, not a child: the program owns its windows, and a child
    // would go with the window that last opened it.
    window->winId(); // its platform window, to hang on the caller's
    QWidget *owner = caller ? caller->window() : nullptr;
    if (owner && owner != window && owner->windowHandle())
        window->windowHandle()->setTransientParent(owner->windowHandle());
    if (!window->isVisible())
        placeBeside(window, caller);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace wms
