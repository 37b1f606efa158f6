#include "app/VudTool.h"

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QPixmap>
#include <QSessionManager>
#include <QWidget>

#include "app/DialogPrompts.h"
#include "app/QuitSignals.h"
#include "app/VudToolDlg.h"
#include "sheets/SheetEvents.h"

namespace vud {

bool CVudToolApp::InitInstance() {
    DialogPrompts prompts;
    CVudToolDlg dlg(prompts);
    if (dlg.LockDataFolder() == FolderAccess::Quit) return false;
    // A termination signal or the end of the desktop session closes the window the normal way.
    QuitSignalNotifier quitSignals([&dlg] { dlg.EndSession(); });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &dlg,
                     [&dlg](QSessionManager&) { dlg.EndSession(); });
    dlg.OnInitDialog();
    if (!dlg.ended()) {
        // Not modal: the data tables window beside it takes input too.
        QEventLoop loop;
        QObject::connect(&dlg, &QDialog::finished, &loop, &QEventLoop::quit);
        dlg.show();
        loop.exec();
    }
    // The event loop may also end without the window closing (the application told to quit).
    if (!dlg.ended()) dlg.EndSession();
    return false;
}

bool CVudToolApp::RenderScreenshot(const QString& pngPath, int pageIndex, bool withIcons) {
    ConsolePrompts prompts;
    CVudToolDlg dlg(prompts);
    dlg.OnInitDialog();
    dlg.show();
    if (QWidget* page = dlg.page(pageIndex); page && pageIndex > 0) {
        // As a click on its tab does.
        dlg.page(0)->hide();
        page->show();
        QEvent shown(kSheetShownEvent);
        QCoreApplication::sendEvent(page, &shown);
    }
    QCoreApplication::processEvents();
    // The picture shows the icons, and the time to it counts their reading.
    if (withIcons && !dlg.IconsLoaded()) {
        dlg.WaitForIcons();
        QCoreApplication::processEvents();
    }
    const bool ok = dlg.grab().save(pngPath, "PNG");
    if (ok && !dlg.IconsLoaded()) {
        // Nothing is saved by a picture's run: the icon file is left unread rather than waited
        // for.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    dlg.hide();
    return ok;
}

}  // namespace vud
