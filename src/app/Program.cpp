/*
 * Builds the program's connection module, windows and helper modules in one fixed order, then
 * links the windows that open one another. Each instance is made through create(), which records
 * its object name, so creationOrder() shows the order actually taken. Once all exist, the keyboard
 * handling is installed on each window, and the windows' places are kept in a state file derived
 * from the settings file. The connection module must come first, because the menu and most windows
 * are given it on construction.
 */
#include "app/Program.h"

#include "app/u_wMenuWMS.h"
#include "documents/u_mProcList.h"
#include "documents/u_wDocumenteWMS.h"
#include "login/u_dmCon.h"
#include "login/u_mLogin.h"
#include "sound/u_mProc.h"
#include "scans/u_wVeziScanari.h"
#include "scans/u_wWmsXqAnalizaLivrari.h"
#include "tools/u_mFilterDs.h"
#include "tools/u_wExportDataSet.h"
#include "ui/Keyboard.h"
#include "ui/WindowPlaces.h"

// The object name is read right after construction, so only a name the constructor sets appears in
// creationOrder_.
template <typename T, typename... Args> std::unique_ptr<T> Program::create(Args &&...args)
{
    auto instance = std::make_unique<T>(std::forward<Args>(args)...);
    creationOrder_ << instance->objectName();
    return instance;
}

Program::Program(const wms::Settings &settings, wms::Services &services, const QString &applicationKey)
{
    // The menu's creation uses the connections, so the module comes first.
    dmCon = create<TdmCon>(settings, applicationKey);
    wMenuWMS = create<TwMenuWMS>(*this);
    mLogin = create<TmLogin>(*dmCon, services, settings.soundBaseUrl, applicationKey);
    wDocumenteWMS = create<TwDocumenteWMS>(*dmCon, services);
    mProc = create<TmProc>(services);
    mProcList = create<TmProcList>(*dmCon, settings.report);
    wWmsXqAnalizaLivrari = create<TwWmsXqAnalizaLivrari>(*dmCon, services);
    wExportDataSet = create<TwExportDataSet>(services);
    mFilterDs = create<TmFilterDs>();
    wVeziScanari = create<TwVeziScanari>(*dmCon, settings);
    // Peers are set only after every window exists, because each window is handed windows made
    // after it.
    wDocumenteWMS->setPeers(*mProcList, *mFilterDs, *wVeziScanari, *wWmsXqAnalizaLivrari);
    wWmsXqAnalizaLivrari->setPeers(*mFilterDs, *wExportDataSet);
    wVeziScanari->setPeers(*mFilterDs, *wExportDataSet, *mProc);

    // The keyboard handling goes on these seven windows only; dmCon, mProc and mProcList are left
    // out.
    for (QWidget *window : std::initializer_list<QWidget *>{wMenuWMS.get(), mLogin.get(), wDocumenteWMS.get(),
                                                            wWmsXqAnalizaLivrari.get(), wExportDataSet.get(),
                                                            mFilterDs.get(), wVeziScanari.get()})
        wms::useKeyboard(window);
    windowPlaces = std::make_unique<wms::WindowPlaces>(wms::Settings::statePath(settings.file));
    // The second argument is the window each place is kept relative to; the menu has none, so it
    // takes nullptr.
    windowPlaces->keep(wMenuWMS.get(), nullptr);
    windowPlaces->keep(wDocumenteWMS.get(), wMenuWMS.get());
    windowPlaces->keep(wWmsXqAnalizaLivrari.get(), wDocumenteWMS.get());
    windowPlaces->keep(wVeziScanari.get(), wDocumenteWMS.get());
    windowPlaces->keepSize(wExportDataSet.get()); // these two open beside whatever calls them
    windowPlaces->keepSize(mFilterDs.get());
}

// Members go in the reverse order of their declaration: windows first, the
// connection module last.
Program::~Program() = default;
