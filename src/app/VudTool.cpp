#include "app/VudTool.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "app/DialogPrompts.h"
#include "app/VudToolDlg.h"
#include "sheets/SheetEvents.h"

namespace vud {

bool CVudToolApp::InitInstance() {
    DialogPrompts prompts;
    CVudToolDlg dlg(prompts);
    dlg.OnInitDialog();
    dlg.exec();
    return false;
}

bool CVudToolApp::RenderScreenshot(const QString& pngPath, int pageIndex) {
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
    const bool ok = dlg.grab().save(pngPath, "PNG");
    dlg.hide();
    return ok;
}

}  // namespace vud
