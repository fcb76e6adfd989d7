#include "ui/WindowPlaces.h"

#include "ui/Handlers.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QWidget>

namespace wms {

namespace {

QScreen *screenOf(const QWidget *widget)
{
    QScreen *screen = widget ? widget->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

// The frame a window manager puts around a window, as it put it around a
// window already shown; none before any is.
QMargins frameOf(const QWidget *shown)
{
    if (!shown || !shown->isVisible())
        return {};
    const QRect frame = shown->frameGeometry(), inner = shown->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// The rectangle moved (not resized) to lie inside the area, as far as it can.
QRect inside(QRect rect, const QRect &area)
{
    rect.moveLeft(std::max(area.left(), std::min(rect.left(), area.right() + 1 - rect.width())));
    rect.moveTop(std::max(area.top(), std::min(rect.top(), area.bottom() + 1 - rect.height())));
    return rect;
}

// A window's frame at the top left point, with its client size.
void setFrame(QWidget *window, const QRect &frame, const QMargins &margins)
{
    window->resize(frame.size().shrunkBy(margins));
    window->move(frame.topLeft());
}

QString groupOf(const QWidget *window) { return QStringLiteral("windows/") + window->objectName(); }

// The grids the window's designer put there: not the inner views of Qt's own
// widgets (a date edit's calendar) nor a view laid over a grid.
QList<QTableView *> designedGrids(const QWidget *window)
{
    QList<QTableView *> grids;
    for (QTableView *grid : window->findChildren<QTableView *>())
        if (!grid->objectName().startsWith(QLatin1String("qt_")) && !qobject_cast<QAbstractScrollArea *>(grid->parentWidget()))
            grids << grid;
    return grids;
}

// How much of the window's grids a frame would hide, in square pixels.
qint64 gridAreaUnder(const QRect &frame, const QWidget *window)
{
    qint64 hidden = 0;
    for (const QTableView *grid : designedGrids(window))
        if (grid->isVisible()) {
            const QRect shared = frame.intersected(QRect(grid->mapToGlobal(QPoint(0, 0)), grid->size()));
            hidden += qint64(shared.width()) * shared.height();
        }
    return hidden;
}

// A window asked for by a button: where it hides the least of the grids of
// the button's window, in this order of preference: under the button, beside
// the window (right, then left) at the button's height, above the button,
// under the window, above it (a wide window leaves no room at its sides).
QRect byButton(const QWidget *button, const QSize &size, const QRect &area)
{
    const QWidget *window = button->window();
    const QRect by = window->frameGeometry();
    const QPoint at = button->mapToGlobal(QPoint(0, 0));
    const QRect candidates[] = {
        inside(QRect(at + QPoint(0, button->height()), size), area),
        inside(QRect(QPoint(by.right() + 1, at.y()), size), area),
        inside(QRect(QPoint(by.left() - size.width(), at.y()), size), area),
        inside(QRect(at - QPoint(0, size.height()), size), area),
        inside(QRect(QPoint(at.x(), by.bottom() + 1), size), area),
        inside(QRect(QPoint(at.x(), by.top() - size.height()), size), area),
    };
    const QRect *best = &candidates[0];
    qint64 least = gridAreaUnder(*best, window);
    for (const QRect &c : candidates)
        if (const qint64 hidden = gridAreaUnder(c, window); hidden < least) {
            best = &c;
            least = hidden;
        }
    return *best;
}

} // namespace

void placeBeside(QWidget *window, const QWidget *opener)
{
    const QScreen *screen = screenOf(opener);
    const QRect area = screen->availableGeometry();
    const QWidget *openerWindow = opener ? opener->window() : nullptr;
    const QMargins margins = frameOf(openerWindow);
    QSize size = window->size().grownBy(margins).boundedTo(area.size());
    size = size.expandedTo(window->minimumSize().grownBy(margins).boundedTo(area.size()));

    // Beside the opener: along its side, moved along that side as far as
    // the screen needs; over it only when neither side has room.
    QRect frame;
    if (opener && opener != openerWindow) {
        frame = byButton(opener, size, area);
    } else if (openerWindow) {
        const QRect by = openerWindow->frameGeometry();
        const QRect right = inside(QRect(QPoint(by.right() + 1, by.top()), size), area);
        const QRect below = inside(QRect(QPoint(by.left(), by.bottom() + 1), size), area);
        frame = !right.intersects(by) ? right : !below.intersects(by) ? below : QRect(by.topLeft() + QPoint(40, 40), size);
    } else {
        frame = QRect(area.topLeft(), size); // where the login opens too
    }
    setFrame(window, inside(frame, area), margins);
}

WindowPlaces::WindowPlaces(QString stateFile, QObject *parent) : QObject(parent), file_(std::move(stateFile)) {}

WindowPlaces::~WindowPlaces()
{
    for (const Kept &kept : windows_)
        if (kept.window && kept.window->isVisible())
            save(kept);
}

void WindowPlaces::keep(QWidget *window, const QWidget *opener) { follow(window, opener, true); }

void WindowPlaces::keepSize(QWidget *window) { follow(window, nullptr, false); }

void WindowPlaces::follow(QWidget *window, const QWidget *opener, bool place)
{
    windows_.push_back({window, opener, place, false});
    window->installEventFilter(this);
}

bool WindowPlaces::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        for (Kept &kept : windows_)
            if (kept.window == watched) {
                if (event->type() == QEvent::Hide)
                    save(kept);
                else if (!std::exchange(kept.shown, true))
                    restore(kept); // the show event comes before the window is mapped
            }
    return QObject::eventFilter(watched, event);
}

void WindowPlaces::restore(Kept &kept)
{
    QWidget *window = kept.window;
    const QWidget *opener = kept.opener ? kept.opener->window() : nullptr;
    if (file_.isEmpty()) {
        if (kept.place)
            placeBeside(window, opener);
        return;
    }
    const QSettings ini(file_, QSettings::IniFormat);
    const QString group = groupOf(window);
    for (auto *grid : designedGrids(window)) {
        const QStringList widths = ini.value(group + QLatin1Char('/') + grid->objectName()).toStringList();
        if (widths.size() == grid->horizontalHeader()->count())
            for (int c = 0; c < widths.size(); ++c)
                if (const int width = widths[c].toInt(); width > 0)
                    grid->setColumnWidth(c, width);
    }
    // A size or position kept on a larger screen, or another one, is left.
    const QMargins margins = frameOf(opener);
    const QSize size = ini.value(group + QStringLiteral("/size")).toSize();
    const QRect area = screenOf(opener ? opener : window)->availableGeometry();
    if (size.isValid() && size.expandedTo(window->minimumSize()) == size
        && size.grownBy(margins).boundedTo(area.size()) == size.grownBy(margins))
        window->resize(size);
    if (!kept.place)
        return;
    const QVariant position = ini.value(group + QStringLiteral("/position"));
    const QRect frame(position.toPoint(), window->size().grownBy(margins));
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (position.typeId() == QMetaType::QPoint && screen && screen->availableGeometry().contains(frame))
        window->move(frame.topLeft());
    else
        placeBeside(window, opener);
}

void WindowPlaces::save(const Kept &kept)
{
    if (file_.isEmpty() || !kept.window)
        return;
    const QWidget *window = kept.window;
    QSettings ini(file_, QSettings::IniFormat);
    const QString group = groupOf(window);
    ini.setValue(group + QStringLiteral("/size"), window->size());
    if (kept.place)
        ini.setValue(group + QStringLiteral("/position"), window->pos());
    for (const auto *grid : designedGrids(window)) {
        QStringList widths;
        for (int c = 0; c < grid->horizontalHeader()->count(); ++c)
            widths << QString::number(grid->isColumnHidden(c) ? 0 : grid->columnWidth(c));
        ini.setValue(group + QLatin1Char('/') + grid->objectName(), widths);
    }
    ini.sync();
    // Said once: a window that cannot keep its place still works. A file
    // with lines it could not read (FormatError) is still written, in good form.
    if (ini.status() == QSettings::AccessError && !std::exchange(saveFailed_, true))
        reportError(QStringLiteral("Pozitia ferestrelor nu a putut fi pastrata in %1").arg(file_));
}

} // namespace wms
