#pragma once

#include "data/dataset/DataSet.h"
#include "ui/GridModel.h"

#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <vector>

namespace wms {

// Binds a grid to a data set through an ordered column list; the grid's
// current row is the data set's current record, both ways.
class GridLink : public QObject {
    Q_OBJECT
public:
    GridLink(QTableView *grid, DataSet *dataSet, std::vector<GridColumn> columns, QObject *parent = nullptr);

    QTableView *grid() const { return grid_; }
    DataSet *dataSet() const { return dataSet_; }
    GridModel *model() const { return model_; }
    int columnCount() const { return int(model_->columns().size()); }
    const GridColumn &column(int position) const { return model_->columns()[size_t(position)]; }

    int position(const QString &field) const; // of the field's column; -1 for none
    void hideColumn(int position);
    void showColumn(int position);
    bool isColumnVisible(int position) const;
    // Marks rows by what the function says of each (by position among the
    // rows shown); an empty function takes the marks away.
    void setRowMarks(RowMarks marks) { model_->setRowMarks(std::move(marks)); }

    // Runs a change of the data set's rows (a refresh nobody asked for) and
    // leaves the grid as the user had it: the same rows selected, told apart
    // by the values of keyFields, and the same scroll position.
    void keepViewAcross(const QStringList &keyFields, const std::function<void()> &change);

    // The selected rows as tab-separated text under a line of the shown
    // columns' titles, values as the grid shows them: what Ctrl+C copies.
    QString selectionAsText() const;

    // A detail's line over its grid while its rows are being read, or why
    // it has none; hidden while the rows are shown.
    void setReadingText(const QString &text);
    QString rowsNote() const;
    static const char *rowsNoteName() { return "RowsNote"; }

    // How many rows the grid shows, in Romanian: "2.034 documente" (one:
    // "1 document"), or "12 din 2.034" while a filter is on; empty while
    // the data set is closed. rowsShownChanged tells it may have changed.
    QString rowCountText(const QString &one, const QString &many) const;

signals:
    void rowsShownChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followDataSet();
    void followGrid();
    void fitColumnsToFirstRows();
    void showRowsState();
    void placeRowsNote();
    void showFocus(bool focused);

    QPointer<QTableView> grid_;
    QPointer<DataSet> dataSet_;
    GridModel *model_;
    bool syncing_ = false;
    std::vector<int> designedWidths_; // until the first rows come; then empty
    QPointer<QLabel> rowsNote_;
    QPalette focusedSelection_;
    QString readingText_ = QStringLiteral("Se citesc datele...");

};

} // namespace wms
