#pragma once

#include <QWidget>
#include <memory>

class TdmCon;
namespace wms {
class Services;
}
namespace Ui {
class TmProc;
}

// The sound player module: a window that is never shown.
class TmProc : public QWidget {
    Q_OBJECT
public:
    TmProc(TdmCon &dmCon, wms::Services &services, QWidget *parent = nullptr);
    ~TmProc() override;

private:
    std::unique_ptr<Ui::TmProc> ui;
    TdmCon &dmCon_;
    wms::Services &services_;
};
