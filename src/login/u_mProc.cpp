/*
 * Builds the widget from its designer form and keeps references to the given TdmCon and services.
 */
#include "login/u_mProc.h"

#include "ui_u_mProc.h"

TmProc::TmProc(TdmCon &dmCon, wms::Services &services, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TmProc>()), dmCon_(dmCon), services_(services)
{
    ui->setupUi(this);
}

TmProc::~TmProc() = default;
