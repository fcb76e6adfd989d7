#pragma once

#include <QWidget>
#include <memory>

class TdmCon;
namespace wms {
class Services;
}
namespace Ui {
class TwExportDataSet;
}

// The export of a result set to a CSV or JSON file.
class TwExportDataSet : public QWidget {
    Q_OBJECT
public:
    TwExportDataSet(TdmCon &dmCon, wms::Services &services, QWidget *parent = nullptr);
    ~TwExportDataSet() override;

private:
    std::unique_ptr<Ui::TwExportDataSet> ui;
    TdmCon &dmCon_;
    wms::Services &services_;
};
