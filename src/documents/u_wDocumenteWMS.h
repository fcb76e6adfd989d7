#pragma once

#include <QWidget>
#include <memory>

class TdmCon;
namespace wms {
class Services;
}
namespace Ui {
class TwDocumenteWMS;
}

// The document browser of the user's work point.
class TwDocumenteWMS : public QWidget {
    Q_OBJECT
public:
    TwDocumenteWMS(TdmCon &dmCon, wms::Services &services, QWidget *parent = nullptr);
    ~TwDocumenteWMS() override;

private:
    std::unique_ptr<Ui::TwDocumenteWMS> ui;
    TdmCon &dmCon_;
    wms::Services &services_;
};
