#pragma once

#include <QWidget>
#include <memory>

class TdmCon;
namespace wms {
class Services;
}
namespace Ui {
class TmProcList;
}

// The report module that writes the picking list; never shown.
class TmProcList : public QWidget {
    Q_OBJECT
public:
    TmProcList(TdmCon &dmCon, wms::Services &services, QWidget *parent = nullptr);
    ~TmProcList() override;

private:
    std::unique_ptr<Ui::TmProcList> ui;
    TdmCon &dmCon_;
    wms::Services &services_;
};
