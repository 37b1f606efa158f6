#include "app/VudToolDlg.h"

#include <array>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QShortcut>

#include "app/AboutDlg.h"
#include "app/Resources.h"
#include "pages/LevelPro.h"
#include "pages/PageTemplate.h"
#include "pages/UserPrompts.h"
#include "sheets/SheetEvents.h"

namespace vud {

namespace {

constexpr int kMainTemplateWidth = 530;
constexpr int kMainTemplateHeight = 387;

}  // namespace

CVudToolDlg::CVudToolDlg(UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), prompts_(prompts), core_(*this) {
    InitResources();
    setWindowTitle(QStringLiteral("VudTool"));
    setWindowIcon(QIcon(QStringLiteral(":/vudtool.png")));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    setFont(TemplateFont("굴림", 9));
    const DialogUnits du(font());
    resize(du.X(kMainTemplateWidth), du.Y(kMainTemplateHeight));

    // The accelerators the menu texts name: Ctrl+S saves; Ctrl+O is taken and does nothing.
    // Ctrl+N has no accelerator.
    auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(save, &QShortcut::activated, this, [this] { OnCommand(ID_FILE_SAVE); });
    auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    connect(open, &QShortcut::activated, this, [this] { OnCommand(ID_FILE_OPEN); });
}

CVudToolDlg::~CVudToolDlg() = default;

void CVudToolDlg::OnInitDialog() {
    sheets_.CreateStrip(this, palette().color(QPalette::Button));
    common_ = new CCommonPro(prompts_, this);
    grade_ = new CEmptyPage(132, prompts_, this);
    level_ = new CLevelPro(prompts_, this);
    magic_ = new CEmptyPage(139, prompts_, this);
    upgrade_ = new CEmptyPage(140, prompts_, this);
    ability_ = new CEmptyPage(142, prompts_, this);
    objectType_ = new CEmptyPage(144, prompts_, this);
    button_ = new CEmptyPage(134, prompts_, this);
    // The strip lays out on resizes; the pages were added after the last one.
    sheets_.LayoutParent();
    core_.Startup();
}

QMenu* CVudToolDlg::ContextMenu() {
    if (menu_) return menu_;
    menu_ = new QMenu(this);
    auto add = [this](const char* text, int command) {
        QAction* action = menu_->addAction(QString::fromUtf8(text));
        connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    };
    add("&New\tCtrl+N", ID_FILE_NEW);
    add("&Open\tCtrl+O", ID_FILE_OPEN);
    add("Save\tCtrl+S", ID_FILE_SAVE);
    add("Save &As...", ID_FILE_SAVE_AS);
    menu_->addSeparator();
    add("&Exit", ID_APP_EXIT);
    // The window menu belongs to the window manager here, so the About item ends this menu.
    menu_->addSeparator();
    add("VudTool 정보(&A)...", IDM_ABOUTBOX);
    return menu_;
}

void CVudToolDlg::OnCommand(int commandId) {
    if (ended_) return;
    switch (commandId) {
        case ID_FILE_NEW:
            core_.NewData();
            break;
        case ID_FILE_SAVE:
            core_.SaveUnit();
            break;
        case ID_FILE_SAVE_AS:
            core_.SaveUnitAs();
            break;
        case ID_APP_EXIT:
            Exit();
            break;
        case IDM_ABOUTBOX: {
            auto* about = new CAboutDlg(this);
            about->setAttribute(Qt::WA_DeleteOnClose);
            about->open();
            break;
        }
        default:  // Open: nothing handles it
            break;
    }
}

void CVudToolDlg::SaveAllOnce() {
    if (ended_) return;
    ended_ = true;
    core_.SaveAll();
}

void CVudToolDlg::Exit() {
    SaveAllOnce();
    done(QDialog::Accepted);
}

void CVudToolDlg::closeEvent(QCloseEvent* event) {
    SaveAllOnce();
    done(QDialog::Accepted);
    event->accept();
}

void CVudToolDlg::contextMenuEvent(QContextMenuEvent* event) {
    // Right clicks on the pages come here too: they pass them on to their parent.
    ContextMenu()->popup(event->globalPos());
    event->accept();
}

bool CVudToolDlg::event(QEvent* event) {
    if (event->type() == kSheetShownEvent) {
        QEvent shown(kSheetShownEvent);
        if (grade_) QCoreApplication::sendEvent(grade_, &shown);
        if (level_) QCoreApplication::sendEvent(level_, &shown);
        return true;
    }
    return QDialog::event(event);
}

QWidget* CVudToolDlg::page(int index) const {
    const std::array<QWidget*, 8> pages = {common_,  grade_,   level_,      magic_,
                                           upgrade_, ability_, objectType_, button_};
    return index >= 0 && index < 8 ? pages[static_cast<std::size_t>(index)] : nullptr;
}

void CVudToolDlg::SwitchUnit(std::int32_t index) {
    core_.SwitchUnit(index);
}

void CVudToolDlg::ShowMessage(const std::string& text) {
    prompts_.Message(this, QString::fromStdString(text));
}

std::optional<std::string> CVudToolDlg::AskSaveFileName() {
    const std::optional<QString> path =
        prompts_.SaveFileName(this, QStringLiteral("VUD 화일 (*.Vud);;모든화일(*.*) (*)"));
    if (!path) return std::nullopt;
    return QFile::encodeName(*path).toStdString();
}

void CVudToolDlg::SetWindowTitle(const std::string& text) {
    setWindowTitle(QString::fromStdString(text));
}

void CVudToolDlg::RebindUnitPages() {
    common_->Bind(core_.characterRecord.get());
    level_->Bind(core_.characterRecord.get());
}

void CVudToolDlg::BindPages() {
    common_->Bind(core_.characterRecord.get());
    common_->SetMainWindow(this);
    level_->Bind(core_.characterRecord.get());
}

void CVudToolDlg::ShowFirstSheet() {
    if (QWidget* first = sheets_.GetFirstSheet()) first->setVisible(true);
}

void CVudToolDlg::HandIconsToPages() {
    // The Grade and Button pages take the icon list once their pickers exist.
}

void CVudToolDlg::ReportIconFileFailure(const std::string& path, const std::string& reason) {
    prompts_.Message(this, QStringLiteral("\"%1\": %2")
                               .arg(QString::fromStdString(path), QString::fromStdString(reason)));
}

}  // namespace vud
