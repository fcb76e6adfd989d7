#pragma once

#include <QWidget>
#include <memory>

class TdmCon;
namespace wms {
class Services;
}
namespace Ui {
class TmFilterDs;
}

// The grid filter dialog shared by every Filter button.
class TmFilterDs : public QWidget {
    Q_OBJECT
public:
    TmFilterDs(TdmCon &dmCon, wms::Services &services, QWidget *parent = nullptr);
    ~TmFilterDs() override;

private:
    std::unique_ptr<Ui::TmFilterDs> ui;
    TdmCon &dmCon_;
    wms::Services &services_;
};
