#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class QWidget;

namespace wms {

// Puts a window that is about to show beside the widget that opens it: to
// the right of the opener's window, else below it, else over it a little
// down and right, always inside the screen's available area and never larger
// than it. A small window opened by a button (filter, export) goes where it
// hides the least of that window's grids: under the button, beside the
// window, or above the button; one with no opener at the area's top left
// corner.
void placeBeside(QWidget *window, const QWidget *opener);

// Where the program's windows open, and what the store keeper made of them:
// each window's size and position and its grids' column widths are kept in
// the program's state file (never the administrator's settings file) when it
// hides (or the program ends) and come back at its first showing, where they
// fit the screen. Without them, or with values that cannot be right, a window
// opens at its designed size beside the window that usually opens it, inside
// the screen.
class WindowPlaces : public QObject {
public:
    // An empty file keeps nothing.
    explicit WindowPlaces(QString stateFile, QObject *parent = nullptr);
    ~WindowPlaces() override; // keeps the places of the windows still shown

    // A window whose size, position and column widths are kept; opener: the
    // window that usually opens it, or none.
    void keep(QWidget *window, const QWidget *opener);
    // A window opened beside whatever calls it each time (placeBeside):
    // only its size and column widths are kept.
    void keepSize(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Kept {
        QPointer<QWidget> window;
        QPointer<const QWidget> opener;
        bool place = true;
        bool shown = false;
    };
    void follow(QWidget *window, const QWidget *opener, bool place);
    void restore(Kept &kept);
    void save(const Kept &kept);

    QString file_;
    std::vector<Kept> windows_;
    bool saveFailed_ = false;
};

} // namespace wms
