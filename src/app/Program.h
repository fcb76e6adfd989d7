#pragma once

#include "config/Settings.h"

#include <QStringList>
#include <memory>

namespace wms {
class Services;
class WindowPlaces;
}
class TdmCon;
class TwMenuWMS;
class TmLogin;
class TwDocumenteWMS;
class TmProc;
class TmProcList;
class TwWmsXqAnalizaLivrari;
class TwExportDataSet;
class TmFilterDs;
class TwVeziScanari;

// Every module and window of the program, created once, in this order, and
// destroyed in the reverse order when the program ends.
class Program {
public:
    // applicationKey: this application as the company database knows it.
    Program(const wms::Settings &settings, wms::Services &services, const QString &applicationKey);
    ~Program();

    std::unique_ptr<TdmCon> dmCon;
    std::unique_ptr<TwMenuWMS> wMenuWMS;
    std::unique_ptr<TmLogin> mLogin;
    std::unique_ptr<TwDocumenteWMS> wDocumenteWMS;
    std::unique_ptr<TmProc> mProc;
    std::unique_ptr<TmProcList> mProcList;
    std::unique_ptr<TwWmsXqAnalizaLivrari> wWmsXqAnalizaLivrari;
    std::unique_ptr<TwExportDataSet> wExportDataSet;
    std::unique_ptr<TmFilterDs> mFilterDs;
    std::unique_ptr<TwVeziScanari> wVeziScanari;
    // Last, so that it is the first to go: it keeps the places of the windows still shown.
    std::unique_ptr<wms::WindowPlaces> windowPlaces;

    // Object names of the instances in the order they were created.
    const QStringList &creationOrder() const { return creationOrder_; }

private:
    template <typename T, typename... Args> std::unique_ptr<T> create(Args &&...args);

    QStringList creationOrder_;
};
