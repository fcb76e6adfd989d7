#pragma once

#include <QStyledItemDelegate>

namespace wms {

// Paints a selected row that carries a mark (a background colour of its own,
// such as a scan's coverage) in its mark's colour, with the selection drawn
// as a frame in the highlight colour around the row: selected, an amber
// "short" row still looks amber, and a grey "no barcode" one grey. Rows
// without a mark are painted as the style paints them.
class MarkedRows : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace wms
