/*
 * Paints a selected cell that has a mark as though it were unselected, keeping the mark's colour,
 * then draws its part of a frame around the row in the highlight colour. Cells that are unselected
 * or unmarked go to the standard delegate unchanged.
 */
#include "ui/MarkedRows.h"

#include <QAbstractItemView>
#include <QPainter>

namespace wms {

void MarkedRows::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant mark = index.data(Qt::BackgroundRole);
    // Any valid BackgroundRole value counts as a mark.
    if (!(option.state & QStyle::State_Selected) || !mark.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem unselected = option;
    unselected.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, unselected, index);

    // The frame: along the top and bottom of every cell, and the row's two ends.
    const QColor highlight = option.palette.color(QPalette::Highlight);
    const int thickness = 2;
    const QRect r = option.rect;
    painter->save();
    painter->fillRect(QRect(r.left(), r.top(), r.width(), thickness), highlight);
    // bottom() is top + height - 1, so the +1 puts the strip on the cell's last pixel rows: with
    // top 0 and height 20, it covers rows 18 and 19.
    painter->fillRect(QRect(r.left(), r.bottom() - thickness + 1, r.width(), thickness), highlight);
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const QModelIndex left = index.siblingAtColumn(index.column() - 1), right = index.siblingAtColumn(index.column() + 1);
    // A neighbour counts only if it is valid and the view shows it: a hidden column has an empty
    // visual rect, so the cell beside it closes the frame.
    const auto shown = [view](const QModelIndex &cell) { return cell.isValid() && view && !view->visualRect(cell).isEmpty(); };
    if (!shown(left))
        painter->fillRect(QRect(r.left(), r.top(), thickness, r.height()), highlight);
    if (!shown(right))
        painter->fillRect(QRect(r.right() - thickness + 1, r.top(), thickness, r.height()), highlight);
    painter->restore();
}

} // namespace wms
