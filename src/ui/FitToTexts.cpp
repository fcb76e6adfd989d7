#include "ui/FitToTexts.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <algorithm>
#include <climits>
#include <vector>

namespace wms {

namespace {

// Designed boxes that overlap by this much or less were drawn touching.
constexpr int touching = 2;

int lineEditWidth(const QLineEdit *edit)
{
    const QString text = edit->text().isEmpty() ? edit->placeholderText() : edit->text();
    if (text.isEmpty() || edit->echoMode() != QLineEdit::Normal)
        return 0;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).marginsRemoved(edit->textMargins());
    // QLineEdit keeps 2 pixels inside its contents on either side; one more for the cursor after the text.
    return edit->fontMetrics().horizontalAdvance(text) + edit->width() - contents.width() + 2 * 2 + 1;
}

// A date edit with a picker shows its text in the field the style leaves
// beside the picker's button, and Windows' style gives the field less than
// the size hint counts on: the widest date of the format must fit the field.
int datePickerWidth(const QDateTimeEdit *edit)
{
    const QFontMetrics fm = edit->fontMetrics();
    int text = 0;
    for (const QDateTime &d : {edit->minimumDateTime(), edit->maximumDateTime(), edit->dateTime()})
        text = std::max(text, fm.horizontalAdvance(edit->locale().toString(d, edit->displayFormat())));
    QStyleOptionComboBox option; // as the edit places its field
    option.initFrom(edit);
    option.editable = true;
    const QRect field = edit->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, edit);
    // The field keeps 2 pixels inside on either side; one more for the cursor after the text.
    return std::max(edit->sizeHint().width(), text + edit->width() - field.width() + 2 * 2 + 1);
}

// The width a control needs for its text in its font; 0 when it has none.
int textWidth(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->wordWrap() ? 0 : label->sizeHint().width();
    if (auto *button = qobject_cast<QPushButton *>(w)) {
        // The style's padding around the text; an option without text leaves
        // out the least width some styles give every button that has one.
        QStyleOptionButton option;
        option.initFrom(button);
        if (button->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        return button->style()->sizeFromContents(QStyle::CT_PushButton, &option, text, button).width();
    }
    if (auto *date = qobject_cast<QDateTimeEdit *>(w); date && date->calendarPopup())
        return datePickerWidth(date);
    // The indicator and the text; the widest date of the format and the spin buttons.
    if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QDateTimeEdit *>(w))
        return w->sizeHint().width();
    if (auto *box = qobject_cast<QGroupBox *>(w)) // its title
        return box->minimumSizeHint().width();
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return lineEditWidth(edit);
    return 0;
}

// Widgets whose children the designer placed, as opposed to the parts of a control.
bool isContainer(const QWidget *w)
{
    return w->metaObject() == &QWidget::staticMetaObject || w->metaObject() == &QFrame::staticMetaObject ||
           qobject_cast<const QGroupBox *>(w) || qobject_cast<const QSplitter *>(w);
}

bool placesItsChildren(const QWidget *w) { return w->layout() || qobject_cast<const QSplitter *>(w); }

void widen(QWidget *w, int width)
{
    if (width <= w->width())
        return;
    const QWidget *parent = w->parentWidget();
    if (parent && !w->isWindow() && placesItsChildren(parent)) {
        w->setMaximumWidth(std::max(w->maximumWidth(), width));
        w->setMinimumWidth(width);
    } else {
        w->resize(width, w->height());
    }
}

// The height a control needs for its text: a label one line high holds the
// tails of g, p, y and _ below the baseline too. 0 when the designed one is kept.
int textHeight(QWidget *w)
{
    auto *label = qobject_cast<QLabel *>(w);
    if (!label || label->wordWrap() || label->text().isEmpty())
        return 0;
    const QMargins frame = label->contentsMargins();
    const QFontMetrics fm = label->fontMetrics();
    return fm.ascent() + fm.descent() + 2 * label->margin() + frame.top() + frame.bottom();
}

void heighten(QWidget *w, int height)
{
    if (height <= w->height())
        return;
    const QWidget *parent = w->parentWidget();
    if (parent && !w->isWindow() && placesItsChildren(parent)) {
        w->setMaximumHeight(std::max(w->maximumHeight(), height));
        w->setMinimumHeight(height);
    } else {
        w->resize(w->width(), height);
    }
}

struct Box {
    QWidget *widget;
    QRect designed;
    int need;     // least width for its text (a container: for what it holds); 0 without one
    int end = 0;  // where its designed box ends, cut at the first control that follows it
    int x = 0;    // where it goes, and how wide
    int width = 0;
};

// Whether b comes after a on a's row. A label or radio button draws nothing
// beyond its text, so a control starting inside its box but after its text
// still follows it; other controls fill their boxes, and one starting inside
// such a box is shown in its place instead (the filter dialog's editors).
bool follows(const Box &a, const Box &b)
{
    const QRect &r = a.designed, &s = b.designed;
    const int sharedHeight = std::min(r.bottom(), s.bottom()) - std::max(r.top(), s.top()) + 1;
    const bool bare = qobject_cast<QLabel *>(a.widget) || qobject_cast<QRadioButton *>(a.widget) ||
                      qobject_cast<QCheckBox *>(a.widget);
    const int filled = bare ? std::min(r.width(), a.need) : r.width();
    return sharedHeight > touching && s.x() > r.x() && s.x() >= r.x() + filled - touching;
}

// Widens each box to its need; what follows a box on its row keeps the
// designed gap to it, and boxes starting at the same left edge (give or take
// a touch) move together, in left-to-right order.
void placeSideBySide(std::vector<Box> &boxes)
{
    std::stable_sort(boxes.begin(), boxes.end(),
                     [](const Box &a, const Box &b) { return a.designed.x() < b.designed.x(); });
    for (Box &a : boxes) {
        a.end = a.designed.x() + a.designed.width();
        for (const Box &b : boxes)
            if (follows(a, b))
                a.end = std::min(a.end, b.designed.x());
        a.width = std::max(a.need, a.end - a.designed.x());
    }
    for (auto first = boxes.begin(); first != boxes.end();) {
        auto last = first;
        int shift = 0;
        for (; last != boxes.end() && last->designed.x() - first->designed.x() <= touching; ++last)
            for (auto a = boxes.begin(); a != first; ++a)
                if (follows(*a, *last))
                    shift = std::max(shift, a->x + a->width + (last->designed.x() - a->end) - last->designed.x());
        for (auto b = first; b != last; ++b)
            b->x = b->designed.x() + shift;
        first = last;
    }
}

// Grows each box to the height it needs; what was designed below a box (and
// beside it) moves down only as far as it must not to overlap it, in
// top-to-bottom order, and the parent grows to hold what moved.
void placeOneBelowAnother(std::vector<Box> &boxes, QWidget *parent)
{
    std::stable_sort(boxes.begin(), boxes.end(),
                     [](const Box &a, const Box &b) { return a.designed.y() < b.designed.y(); });
    std::vector<QRect> placed;
    int designedBottom = 0, bottom = 0;
    for (const Box &b : boxes) {
        QRect r = b.widget->geometry();
        r.setHeight(std::max(r.height(), textHeight(b.widget)));
        for (size_t i = 0; i < placed.size(); ++i) {
            const Box &a = boxes[i];
            const QRect &was = a.designed;
            const bool beside = std::min(placed[i].right(), r.right()) - std::max(placed[i].left(), r.left()) > touching;
            if (beside && b.designed.y() >= was.bottom() + 1 - touching) {
                const int designedOverlap = std::max(0, was.bottom() + 1 - b.designed.y());
                r.moveTop(std::max(r.top(), placed[i].bottom() + 1 - designedOverlap));
            }
        }
        if (r != b.widget->geometry())
            b.widget->setGeometry(r);
        placed.push_back(r);
        designedBottom = std::max(designedBottom, b.designed.bottom() + 1);
        bottom = std::max(bottom, r.bottom() + 1);
    }
    if (bottom > designedBottom)
        heighten(parent, parent->height() + bottom - designedBottom);
}

void fitChildren(QWidget *parent)
{
    std::vector<Box> boxes;
    for (QWidget *w : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow())
            continue;
        const QRect designed = w->geometry();
        int need = textWidth(w);
        if (isContainer(w)) {
            fitChildren(w);
            need = std::max(need, w->width());
        }
        boxes.push_back({w, designed, need});
    }
    if (placesItsChildren(parent)) { // the layout moves what follows
        for (const Box &b : boxes) {
            widen(b.widget, b.need);
            heighten(b.widget, textHeight(b.widget));
        }
        return;
    }
    if (boxes.empty())
        return;
    placeSideBySide(boxes);
    int left = INT_MAX, designedRight = 0, right = 0;
    for (const Box &b : boxes) {
        const QRect placed(b.x, b.designed.y(), b.width, b.widget->height()); // a container may have grown
        if (b.widget->geometry() != placed)
            b.widget->setGeometry(placed);
        left = std::min(left, b.designed.x());
        designedRight = std::max(designedRight, b.designed.x() + b.designed.width());
        right = std::max(right, placed.x() + placed.width());
    }
    // The right margin as designed, up to as wide as the left one.
    widen(parent, right + std::clamp(parent->width() - designedRight, 0, std::max(left, 0)));
    for (Box &b : boxes)
        b.designed = b.widget->geometry().adjusted(0, 0, 0, b.designed.height() - b.widget->height());
    placeOneBelowAnother(boxes, parent);
}

} // namespace

void fitToTexts(QWidget *window)
{
    window->ensurePolished(); // style sheets set the fonts of the titles
    QLayout *layout = window->layout();
    if (layout)
        layout->activate(); // the bars get their designed widths
    fitChildren(window);
    if (layout) {
        layout->activate();
        window->resize(window->size().expandedTo(window->minimumSizeHint()));
    }
}

} // namespace wms
