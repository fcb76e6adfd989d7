#pragma once

#include <QWidget>
#include <memory>

class TdmCon;
namespace wms {
class Services;
}
namespace Ui {
class TwWmsXqAnalizaLivrari;
}

// The delivery analysis over a range of document dates.
class TwWmsXqAnalizaLivrari : public QWidget {
    Q_OBJECT
public:
    TwWmsXqAnalizaLivrari(TdmCon &dmCon, wms::Services &services, QWidget *parent = nullptr);
    ~TwWmsXqAnalizaLivrari() override;

private:
    std::unique_ptr<Ui::TwWmsXqAnalizaLivrari> ui;
    TdmCon &dmCon_;
    wms::Services &services_;
};
