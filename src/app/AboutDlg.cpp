/*
 * Builds the fixed-size About box, placing its icon, two labels and closing button by hand in
 * dialog units.
 */
#include "app/AboutDlg.h"
#include "app/Resources.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "Version.h"
#include "pages/PageTemplate.h"

namespace vud {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    InitResources();
    setWindowTitle(QStringLiteral("VudTool 정보"));
    setFont(TemplateFont("굴림", 9));
    // The units are derived from the font, so setFont has to run before this; every size and
    // position below depends on it.
    const DialogUnits du(font());
    setFixedSize(du.X(235), du.Y(55));

    auto* icon = new QLabel(this);
    const int side = du.Y(20);
    icon->setPixmap(QIcon(QStringLiteral(":/vudtool.png")).pixmap(side, side));
    // Raised by a quarter of its side: a 32-pixel icon starts 8 pixels above the 17-unit mark.
    icon->setGeometry(du.X(11), du.Y(17) - side / 4, side, side);
    auto* version = new QLabel(
        QCoreApplication::translate("CAboutDlg", "VudTool 버전 %1").arg(QLatin1String(kVersion)),
        this);
    version->setGeometry(du.Rect(40, 10, 119, 8));
    auto* note = new QLabel(QStringLiteral("게임 유닛 데이터 편집기"), this);
    note->setGeometry(du.Rect(40, 25, 119, 8));
    auto* ok = new QPushButton(QStringLiteral("확인"), this);
    ok->setGeometry(du.Rect(178, 7, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace vud
