#include "tools/u_mFilterDs.h"

#include "ui_u_mFilterDs.h"

TmFilterDs::TmFilterDs(TdmCon &dmCon, wms::Services &services, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TmFilterDs>()), dmCon_(dmCon), services_(services)
{
    ui->setupUi(this);
}

TmFilterDs::~TmFilterDs() = default;

void TmFilterDs::showFor(const QString &caption, QPushButton *button, wms::GridLink *link, QLabel *label)
{
    setWindowTitle(caption);
    b = button;
    lk = link;
    LabelFilter = label;
    show();
    raise();
    activateWindow();
}
