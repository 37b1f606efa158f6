#include "app/VudToolDlg.h"

#include <type_traits>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/AboutDlg.h"
#include "app/DataFolder.h"
#include "app/PageIndex.h"
#include "app/ProblemsWnd.h"
#include "app/QuickFind.h"
#include "app/Resources.h"
#include "core/GameNames.h"
#include "data/ShownText.h"
#include "icons/GradeSelFaceView.h"
#include "pages/AbilityPro.h"
#include "pages/ButtonPro.h"
#include "pages/GradePro.h"
#include "pages/LevelPro.h"
#include "pages/MagicPro.h"
#include "pages/ObjectTypeData.h"
#include "pages/PageTemplate.h"
#include "pages/UpgradePro.h"
#include "prompts/UserPrompts.h"
#include "sheets/SheetEvents.h"
#include "tables/DataTablesWnd.h"

namespace vud {

namespace {

constexpr int kMainTemplateWidth = 530;
constexpr int kMainTemplateHeight = 387;

// One page of the main window: how it is made, how it is bound to its block, whether it takes the
// icon list; its template, and what binding it does to its block (a count set) for a page not
// made yet.
struct PageEntry {
    CPage* (*create)(UserPrompts& prompts, QWidget* parent);
    void (*bind)(CPage& page, EditorCore& core);
    bool editsUnit;  // bound to the record: re-bound on unit loads
    bool takesIcons;
    DataBlock block;
    const PageTemplate& (*tmpl)();
    void (*bindUnmade)(EditorCore& core);

    // A page class P with Bind(B*), bound to the block core.*Block of type B.
    template <typename P, auto Block>
    static constexpr PageEntry Of(bool takesIcons = false) {
        using BlockPtr = decltype((std::declval<EditorCore&>().*Block).get());
        return {
            [](UserPrompts& prompts, QWidget* parent) -> CPage* { return new P(prompts, parent); },
            [](CPage& page, EditorCore& core) { static_cast<P&>(page).Bind((core.*Block).get()); },
            std::is_same_v<BlockPtr, CharacterRecord*>,
            takesIcons,
            std::is_same_v<BlockPtr, CharacterRecord*> ? DataBlock::Unit
            : std::is_same_v<BlockPtr, MenuTable*>     ? DataBlock::Menu
                                                       : DataBlock::Mua,
            []() -> const PageTemplate& {
                if constexpr (requires { P::Layout(); })
                    return P::Layout().tmpl;
                else
                    return P::Template();
            },
            [](EditorCore& core) {
                if constexpr (requires { P::Layout(); }) {
                    if (core.muaTable) P::SetCount(P::Layout(), *core.muaTable);
                }
            }};
    }
};

// The pages in tab order (PageIndex); a page's window text is its tab label.
constexpr PageEntry kPageList[] = {
    PageEntry::Of<CCommonPro, &EditorCore::characterRecord>(),
    PageEntry::Of<CGradePro, &EditorCore::characterRecord>(/*takesIcons=*/true),
    PageEntry::Of<CLevelPro, &EditorCore::characterRecord>(),
    PageEntry::Of<CMagicPro, &EditorCore::muaTable>(),
    PageEntry::Of<CUpgradePro, &EditorCore::muaTable>(),
    PageEntry::Of<CAbilityPro, &EditorCore::muaTable>(),
    PageEntry::Of<CObjectTypeData, &EditorCore::muaTable>(),
    PageEntry::Of<CButtonPro, &EditorCore::menuTable>(/*takesIcons=*/true),
};
static_assert(std::size(kPageList) == kButtonPage + 1);

constexpr char kCloseAnywayQuestion[] =
    "저장하지 못한 화일이 있습니다.\n그래도 끝내면 저장하지 못한 내용은 없어집니다.";
constexpr char kCloseAnyway[] = "그래도 끝내기";
constexpr char kBackToEditor[] = "편집으로 돌아가기";

}  // namespace

CVudToolDlg::CVudToolDlg(UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), prompts_(prompts), core_(*this), history_(*this) {
    InitResources();
    setWindowTitle(QStringLiteral("VudTool"));
    setWindowIcon(QIcon(QStringLiteral(":/vudtool.png")));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    setFont(TemplateFont("굴림", 9));
    const DialogUnits du(font());
    resize(du.X(kMainTemplateWidth), du.Y(kMainTemplateHeight));
    FitToScreen();

    // The accelerators the menu texts name.
    for (const auto& [key, command] :
         {std::pair{Qt::Key_N, ID_FILE_NEW}, std::pair{Qt::Key_O, ID_FILE_OPEN},
          std::pair{Qt::Key_S, ID_FILE_SAVE}, std::pair{Qt::Key_T, ID_VIEW_DATA_TABLES},
          std::pair{Qt::Key_F, ID_EDIT_FIND}}) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        connect(shortcut, &QShortcut::activated, this, [this, id = command] { OnCommand(id); });
    }
    auto* problemsKey = new QShortcut(QKeySequence(Qt::Key_F8), this);
    connect(problemsKey, &QShortcut::activated, this, [this] { OnCommand(ID_VIEW_PROBLEMS); });
    problemsTimer_.setSingleShot(true);
    problemsTimer_.setInterval(0);
    connect(&problemsTimer_, &QTimer::timeout, this, &CVudToolDlg::RenewProblems);
    // Every unit is read a moment after the window is up, for the problem count.
    unitsTimer_.setSingleShot(true);
    unitsTimer_.setInterval(250);
    connect(&unitsTimer_, &QTimer::timeout, this, [this] {
        if (!core_.characterRecord || ended_) return;
        core_.LoadAllUnits();
        RenewProblems();
    });
    qApp->installEventFilter(this);
    // Keys typed after the focus moved start a step of their own.
    connect(qApp, &QApplication::focusChanged, this, [this] { history_.CloseTyping(); });
    // The icon file of the working directory is read while the window is made and started.
    StartIconLoad();
}

CVudToolDlg::~CVudToolDlg() {
    if (iconThread_.joinable()) iconThread_.join();
    delete problemsWnd_;
    problemsWnd_ = nullptr;
    // The tables window keeps its layout and goes before the data it shows.
    if (tables_) {
        tables_->close();
        delete tables_;
        tables_ = nullptr;
    }
    // The pages outlive the history and the strip (the window's base destroys its children):
    // whatever their boxes report while they go reaches neither.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    for (CPage* page : pages_) {
        if (!page) continue;
        page->SetRecorder(nullptr);
        page->exchange().OnMarksUpdated(nullptr);
    }
}

void CVudToolDlg::FitToScreen() {
    const QScreen* screen = this->screen();
    if (!screen) return;
    // The window manager's frame is not known before the window is shown: leave room for a
    // title bar and borders.
    const int frame = 8;
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const QSize room = screen->availableGeometry().size() - QSize(2 * frame, titleBar + 2 * frame);
    resize(std::min(width(), room.width()), std::min(height(), room.height()));
}

FolderAccess CVudToolDlg::LockDataFolder() {
    const FolderAccess access = folderLock_.Take(QDir::currentPath(), prompts_, this);
    core_.SetReadOnly(access == FolderAccess::ReadOnly);
    return access;
}

void CVudToolDlg::OnInitDialog() {
    sheets_.CreateStrip(this, palette().color(QPalette::Button));
    // The first page now; the others when first shown or asked for, a stand-in in the tab strip
    // until then.
    for (std::size_t i = 0; i < std::size(kPageList); ++i) {
        pages_.push_back(nullptr);
        if (i == 0) {
            standIns_.push_back(nullptr);
            MakePage(0);
        } else {
            auto* standIn = new QWidget(this);
            standIn->setWindowTitle(QString::fromUtf8(kPageList[i].tmpl().caption));
            standIn->hide();
            standIns_.push_back(standIn);
        }
    }
    sheets_.SetSheetResolver([this](QWidget* sheet) -> QWidget* {
        const auto found = std::find(standIns_.begin(), standIns_.end(), sheet);
        return found == standIns_.end() || !sheet
                   ? sheet
                   : MakePage(std::size_t(found - standIns_.begin()));
    });
    // The first size holds the largest page's template, as far as the screen allows; smaller
    // windows scroll the pages.
    QSize largest = size() - QSize(0, sheets_.GetStripRect(this).height());
    for (const PageEntry& entry : kPageList)
        largest = largest.expandedTo(TemplatePixelSize(entry.tmpl()));
    resize(largest + QSize(0, sheets_.GetStripRect(this).height()));
    FitToScreen();
    // The strip lays out on resizes; the pages were added after the last one.
    sheets_.LayoutParent();
    core_.Startup(/*iconsLater=*/true);
    startedUp_ = true;
    RefreshTitle();
    unitsTimer_.start();
    // Icons read before start-up had ended were waiting for it.
    if (iconsRead_) FinishIconLoad();
}

CPage* CVudToolDlg::MakePage(std::size_t index) {
    if (index >= pages_.size()) return nullptr;
    if (pages_[index]) return pages_[index];
    const PageEntry& entry = kPageList[index];
    CPage* page = entry.create(prompts_, this);
    pages_[index] = page;
    page->SetRecorder(&history_);
    page->exchange().OnMarksUpdated(
        [this, page](bool marked) { sheets_.SetSheetMarked(page, marked); });
    const auto iconUses = [this](CGradeSelFaceView* picker) {
        picker->SetIconUses(
            [this](int icon) { return IconUsesText(icon); },
            [this](int icon) { OpenQuickFind(QStringLiteral("icon:%1").arg(icon)); });
    };
    if (auto* grade = dynamic_cast<CGradePro*>(page)) iconUses(grade->facePicker());
    if (auto* buttons = dynamic_cast<CButtonPro*>(page)) {
        iconUses(buttons->facePicker());
        buttons->SetUsedBy([this](int button) { return UsedByText(button); },
                           [this](int unit) {
                               // Where the unit's lists are edited.
                               if (BringUnit(unit)) sheets_.ShowSheet(levelPage());
                           });
    }
    // In the stand-in's place: the same tab, the same size.
    if (QWidget* standIn = standIns_[index]) {
        page->setGeometry(standIn->geometry());
        page->stackUnder(standIn);
        standIns_[index] = nullptr;
        delete standIn;
    }
    // Bound as start-up binds every page, with the icons when they are there.
    if (core_.characterRecord) {
        entry.bind(*page, core_);
        if (entry.takesIcons && IconsLoaded()) page->SetIconGroups(core_.spriteGroups);
    }
    return page;
}

void CVudToolDlg::MakeAllPages() {
    for (std::size_t i = 0; i < pages_.size(); ++i) MakePage(i);
}

void CVudToolDlg::StartIconLoad() {
    iconsPending_ = true;
    iconThread_ = std::thread([this] {
        // On this thread alone: the window's thread keeps a core of its own.
        core_.ReadIcons(1);
        iconsRead_ = true;
        QMetaObject::invokeMethod(
            this, [this] { FinishIconLoad(); }, Qt::QueuedConnection);
    });
}

void CVudToolDlg::FinishIconLoad() {
    // Before start-up has ended (a message box during start-up runs the event loop), the end of
    // start-up finishes them.
    if (!iconsPending_ || !startedUp_) return;
    iconThread_.join();
    iconsPending_ = false;
    core_.FinishIcons();
    ScheduleProblems();
}

void CVudToolDlg::WaitForIcons() {
    FinishIconLoad();
}

QMenu* CVudToolDlg::ContextMenu() {
    if (menu_) return menu_;
    menu_ = new QMenu(this);
    auto add = [this](const char* text, int command) {
        QAction* action = menu_->addAction(tr(text));
        connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
        return action;
    };
    add("&New\tCtrl+N", ID_FILE_NEW);
    add("&Open\tCtrl+O", ID_FILE_OPEN);
    add("Save\tCtrl+S", ID_FILE_SAVE);
    add("Save &As...", ID_FILE_SAVE_AS);
    menu_->addSeparator();
    undoAction_ = add("&Undo\tCtrl+Z", ID_EDIT_UNDO);
    redoAction_ = add("&Redo\tCtrl+Y", ID_EDIT_REDO);
    revertUnitAction_ = add("Re&vert Unit", ID_FILE_REVERT_UNIT);
    menu_->addSeparator();
    add("Quick &Find…\tCtrl+F", ID_EDIT_FIND);
    add("Data &Tables…\tCtrl+T", ID_VIEW_DATA_TABLES);
    add("&Problems…\tF8", ID_VIEW_PROBLEMS);
    connect(menu_, &QMenu::aboutToShow, this, &CVudToolDlg::UpdateEditActions);
    UpdateEditActions();
    menu_->addSeparator();
    add("&Exit", ID_APP_EXIT);
    // The window menu belongs to the window manager here, so the About item ends this menu.
    menu_->addSeparator();
    add("VudTool 정보(&A)...", IDM_ABOUTBOX);
    return menu_;
}

void CVudToolDlg::OnCommand(int commandId) {
    if (ended_ || unattended_) return;
    switch (commandId) {
        case ID_FILE_NEW:
            FlushPendingEdits();
            history_.BeginWindowEdit(tr("New"));
            core_.NewData();
            history_.EndEdit();
            break;
        case ID_FILE_OPEN:
            OpenFolder();
            break;
        case ID_FILE_SAVE:
            if (core_.ReadOnly()) {
                TellReadOnly();
                break;
            }
            // The unit as Save saves it, and the two tables as closing saves them.
            FlushPendingEdits();
            core_.SaveEverything();
            RefreshTitle();
            ScheduleProblems();
            break;
        case ID_VIEW_DATA_TABLES:
            OpenDataTables();
            break;
        case ID_EDIT_FIND:
            OpenQuickFind();
            break;
        case ID_VIEW_PROBLEMS:
            OpenProblems();
            break;
        case ID_FILE_SAVE_AS:
            if (core_.ReadOnly()) {
                TellReadOnly();
                break;
            }
            core_.SaveUnitAs();
            RefreshTitle();
            break;
        case ID_EDIT_UNDO:
        case ID_EDIT_REDO:
            // A count typed but not applied is applied first: it is the last step.
            FlushPendingEdits();
            if (commandId == ID_EDIT_UNDO) {
                history_.Undo();
            } else {
                history_.Redo();
            }
            break;
        case ID_FILE_REVERT_UNIT:
            RevertUnit();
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
        default:
            break;
    }
}

void CVudToolDlg::FlushPendingEdits() {
    for (CPage* page : pages_) {
        if (page && page->IsBound()) page->exchange().ApplyPending();
    }
}

bool CVudToolDlg::SaveAllBeforeLeaving() {
    FlushPendingEdits();
    if (core_.ReadOnly()) {
        // Nothing is saved: the changes, if any, go with the editor when the user says so.
        if (!core_.HoldsUnsavedData() || unattended_) return true;
        asking_ = true;
        const bool goOn = prompts_.Confirm(
            this,
            tr("읽기 전용으로 열어서 바뀐 내용을 저장하지 않아요.\n그래도 끝내면 바뀐 내용은 "
               "없어져요."),
            QString::fromUtf8(kCloseAnyway), QString::fromUtf8(kBackToEditor));
        asking_ = false;
        return goOn || unattended_;
    }
    const bool saved = core_.SaveAll();
    RefreshTitle();
    if (!saved && !unattended_) {
        asking_ = true;
        const bool goOn =
            prompts_.Confirm(this, QString::fromUtf8(kCloseAnywayQuestion),
                             QString::fromUtf8(kCloseAnyway), QString::fromUtf8(kBackToEditor));
        asking_ = false;
        // The session may have ended while the question was open: then nobody is there to go
        // back to the editor.
        if (!goOn && !unattended_) return false;
    }
    return true;
}

bool CVudToolDlg::SaveAllBeforeEnding() {
    if (ended_) return true;
    if (asking_ || !SaveAllBeforeLeaving()) return false;
    ended_ = true;
    return true;
}

void CVudToolDlg::OpenFolder() {
    if (asking_ || !SaveAllBeforeLeaving()) return;
    QSettings settings;
    const std::optional<QString> folder = ChooseDataFolder(
        settings, QDir::homePath(),
        [this](const QString& offered) { return prompts_.ChooseFolder(this, offered); });
    if (!folder) return;
    // The folder open now is locked by this editor already.
    const bool same = QDir(*folder).canonicalPath() == QDir::current().canonicalPath();
    DataFolderLock lock;
    const FolderAccess access =
        same ? (core_.ReadOnly() ? FolderAccess::ReadOnly : FolderAccess::Write)
             : lock.Take(*folder, prompts_, this);
    if (access == FolderAccess::Quit) return;
    std::error_code ec;
    std::filesystem::current_path(QFile::encodeName(*folder).toStdString(), ec);
    if (ec) {
        prompts_.Message(
            this,
            QCoreApplication::translate("CVudToolDlg", "\"%1\" 폴더를 열 수 없어요.").arg(*folder),
            QString::fromStdString(ec.message()));
        return;
    }
    if (!same) {
        folderLock_ = std::move(lock);
        core_.SetReadOnly(access == FolderAccess::ReadOnly);
    }
    WaitForIcons();
    core_.Restart();
    // The steps were made on the other folder's files.
    history_.Clear();
    if (tables_) {
        core_.LoadAllUnits();
        tables_->Refresh();
    }
    if (problemsWnd_ && problemsWnd_->isVisible()) core_.LoadAllUnits();
    unitsTimer_.start();
    ScheduleProblems();
}

void CVudToolDlg::PopupMenuAtFocus() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != this) focus = this;
    ContextMenu()->popup(focus->mapToGlobal(QPoint(0, focus == this ? 0 : focus->height())));
}

bool CVudToolDlg::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType() || ended_) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // The history's keys work in the tables window too.
    const bool inTables = tables_ && widget->window() == tables_;
    if (widget->window() != this && !inTables) return false;
    if (!inTables && event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        PopupMenuAtFocus();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!inTables && key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            PopupMenuAtFocus();
            return true;
        }
        if (const int command = HistoryCommandOf(*key)) {
            OnCommand(command);
            return true;
        }
    }
    // A box would take Ctrl+Z for its own typing undo: the key comes here as a key press
    // instead, and the history undoes.
    if (event->type() == QEvent::ShortcutOverride &&
        HistoryCommandOf(*static_cast<QKeyEvent*>(event)) != 0) {
        event->accept();
        return true;
    }
    return false;
}

int CVudToolDlg::HistoryCommandOf(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_Z && modifiers == Qt::ControlModifier) return ID_EDIT_UNDO;
    if (key.key() == Qt::Key_Y && modifiers == Qt::ControlModifier) return ID_EDIT_REDO;
    if (key.key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return ID_EDIT_REDO;
    return 0;
}

void CVudToolDlg::Exit() {
    if (SaveAllBeforeEnding()) done(QDialog::Accepted);
}

void CVudToolDlg::done(int result) {
    // The tables and problems windows end with the editor.
    if (tables_) tables_->close();
    if (problemsWnd_) problemsWnd_->close();
    QDialog::done(result);
}

void CVudToolDlg::closeEvent(QCloseEvent* event) {
    if (!SaveAllBeforeEnding()) {
        event->ignore();
        return;
    }
    done(QDialog::Accepted);
    event->accept();
}

void CVudToolDlg::EndSession() {
    unattended_ = true;
    if (ended_) return;
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        QTimer::singleShot(0, this, &CVudToolDlg::EndSession);
        return;
    }
    close();
}

void CVudToolDlg::contextMenuEvent(QContextMenuEvent* event) {
    // Right clicks on the pages come here too: they pass them on to their parent.
    ContextMenu()->popup(event->globalPos());
    event->accept();
}

bool CVudToolDlg::event(QEvent* event) {
    if (event->type() == kSheetShownEvent) {
        // Relayed to every page made; the pages with a record navigator refresh their captions
        // (a page made later shows them when made).
        for (CPage* page : pages_) {
            if (!page) continue;
            QEvent shown(kSheetShownEvent);
            QCoreApplication::sendEvent(page, &shown);
        }
        return true;
    }
    return QDialog::event(event);
}

CPage* CVudToolDlg::page(int index) const {
    return index >= 0 ? const_cast<CVudToolDlg*>(this)->MakePage(static_cast<std::size_t>(index))
                      : nullptr;
}

int CVudToolDlg::PageCount() {
    return static_cast<int>(std::size(kPageList));
}

CLevelPro* CVudToolDlg::levelPage() const {
    return static_cast<CLevelPro*>(page(kLevelPage));
}

CCommonPro* CVudToolDlg::commonPage() const {
    return pages_.empty() ? nullptr : dynamic_cast<CCommonPro*>(pages_.front());
}

void CVudToolDlg::SwitchUnit(std::int32_t index) {
    // A count typed but not yet applied belongs to the unit being left.
    FlushPendingEdits();
    core_.SwitchUnit(index);
    if (tables_) tables_->Refresh();
}

void CVudToolDlg::ShowMessage(const std::string& text, const std::string& detail) {
    UserPrompts& prompts = unattended_ ? static_cast<UserPrompts&>(console_) : prompts_;
    prompts.Message(this, QString::fromStdString(text), QString::fromStdString(detail));
}

bool CVudToolDlg::Ask(const std::string& question, const std::string& yes, const std::string& no,
                      const std::string& detail) {
    if (unattended_) {
        // Nobody can answer: the default answer, said on standard error.
        std::string line = question;
        std::replace(line.begin(), line.end(), '\n', ' ');
        std::fprintf(stderr, "vudtool: %s -> %s\n", line.c_str(), no.c_str());
        if (!detail.empty()) std::fprintf(stderr, "%s\n", detail.c_str());
        return false;
    }
    return prompts_.Confirm(this, QString::fromStdString(question), QString::fromStdString(yes),
                            QString::fromStdString(no), QString::fromStdString(detail));
}

void CVudToolDlg::ResolveConflicts(std::vector<Conflict>& conflicts) {
    std::vector<ConflictRow> rows;
    for (const Conflict& c : conflicts) {
        const auto q = [](const std::string& text) {
            return QString::fromStdString(ShownText(text));
        };
        rows.push_back({q(c.file), q(c.record), q(c.field), q(c.base), q(c.mine), q(c.theirs)});
    }
    const QString text =
        tr("이 편집기와 다른 프로그램이 같은 값을 다르게 바꿨어요. 남길 값을 "
           "골라요. 고르지 않으면 이 편집기의 값을 남겨요. 화일에 있던 값은 "
           "백업에 남아요.");
    std::vector<bool> theirs;
    UserPrompts& prompts = unattended_ ? static_cast<UserPrompts&>(console_) : prompts_;
    prompts.ChooseValues(this, text, rows, theirs);
    for (std::size_t i = 0; i < conflicts.size() && i < theirs.size(); ++i)
        conflicts[i].takeTheirs = theirs[i];
}

void CVudToolDlg::BeginDataChange(const std::string& /*name*/,
                                  const std::vector<std::int32_t>& units) {
    // The one change of data outside the pages the core makes: a merge.
    history_.BeginTableEdit(tr("Merge with changes on disk"), units);
}

void CVudToolDlg::EndDataChange() {
    history_.EndEdit();
    // The pages and tables show the merged data, each where it was.
    ShowChangedData({DataBlock::Unit, DataBlock::Menu, DataBlock::Mua}, -1, {}, 0);
    if (tables_) tables_->Refresh();
}

void CVudToolDlg::TellUser(const QString& text, const QString& detail) {
    UserPrompts& prompts = unattended_ ? static_cast<UserPrompts&>(console_) : prompts_;
    prompts.Message(this, text, detail);
}

std::optional<std::string> CVudToolDlg::AskSaveFileName() {
    if (unattended_) return std::nullopt;
    const std::optional<QString> path =
        prompts_.SaveFileName(this, QStringLiteral("VUD 화일 (*.Vud);;모든화일(*.*) (*)"));
    if (!path) return std::nullopt;
    return QFile::encodeName(*path).toStdString();
}

void CVudToolDlg::SetWindowTitle(const std::string& text) {
    coreTitle_ = QString::fromStdString(text);
    RefreshTitle();
    // A unit was read or written.
    ScheduleProblems();
}

void CVudToolDlg::RefreshTitle() {
    if (coreTitle_.isEmpty()) return;
    // The data folder's name, so that two windows on two folders can be told apart.
    const QDir folder = QDir::current();
    const QString name = folder.dirName().isEmpty() ? folder.absolutePath() : folder.dirName();
    const QString unsaved = core_.HoldsUnsavedData() ? QStringLiteral("*") : QString();
    const auto count = static_cast<int>(problems_.size());
    const QString problems = count == 0   ? QString()
                             : count == 1 ? tr(" — 1 problem")
                                          : tr(" — %1 problems").arg(count);
    // The read-only mark tells two windows on one folder apart.
    const QString readOnly = core_.ReadOnly() ? tr(" [읽기 전용]") : QString();
    setWindowTitle(coreTitle_ + unsaved + QStringLiteral(" — ") + name + readOnly + problems);
}

void CVudToolDlg::TellReadOnly() {
    prompts_.Message(this, tr("이 편집기는 읽기 전용으로 열었어요. 저장하지 않아요."),
                     tr("다른 VudTool이 이 폴더를 열고 있을 때 읽기 전용으로 열었어요. 바뀐 "
                        "내용을 저장하려면 다른 편집기를 닫고 이 폴더를 다시 열어요."));
}

void CVudToolDlg::UpdateEditActions() {
    if (!menu_) return;
    const auto itemText = [](const QString& verb, const QString& step, const char* keys) {
        QString name = step;
        name.replace(u'&', QStringLiteral("&&"));
        return (name.isEmpty() ? verb : verb + u' ' + name) + u'\t' + QLatin1String(keys);
    };
    undoAction_->setText(itemText(tr("&Undo"), history_.UndoName(), "Ctrl+Z"));
    undoAction_->setEnabled(history_.CanUndo());
    redoAction_->setText(itemText(tr("&Redo"), history_.RedoName(), "Ctrl+Y"));
    redoAction_->setEnabled(history_.CanRedo());
    revertUnitAction_->setEnabled(history_.UnitDiffersFromBase());
}

void CVudToolDlg::RevertUnit() {
    const CharacterRecord* base = core_.UnitRunBase();
    if (!base || !history_.UnitDiffersFromBase()) return;
    FlushPendingEdits();
    history_.BeginWindowEdit(tr("Revert Unit"));
    *core_.characterRecord = *base;
    RebindUnitPages();
    history_.EndEdit();
}

int CVudToolDlg::PageIndexOf(const QWidget& page) const {
    const auto found = std::find(pages_.begin(), pages_.end(), &page);
    return found == pages_.end() ? -1 : static_cast<int>(found - pages_.begin());
}

bool CVudToolDlg::BringUnit(std::int32_t unit) {
    SwitchUnit(unit);
    if (CCommonPro* common = commonPage()) common->exchange().LoadAndShow();
    return core_.currentUnit == unit;
}

void CVudToolDlg::ShowChangedData(const std::vector<DataBlock>& blocks, int pageIndex,
                                  const std::vector<int>& positions, int controlId) {
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (std::find(blocks.begin(), blocks.end(), kPageList[i].block) == blocks.end()) continue;
        CPage* page = pages_[i];
        if (!page) continue;  // bound when it is made
        const std::vector<int> at =
            static_cast<int>(i) == pageIndex ? positions : page->Positions();
        kPageList[i].bind(*page, core_);
        page->MoveToPositions(at);
    }
    CPage* page = this->page(pageIndex);
    if (!page) return;
    sheets_.ShowSheet(page);
    if (controlId != kIconPickControl) FocusControl(*page, controlId);
}

void CVudToolDlg::FocusControl(CPage& page, int controlId) {
    QWidget* control = page.exchange().FindControl(controlId);
    if (!control || !control->isVisibleTo(&page)) return;
    page.scrollArea()->ensureWidgetVisible(control);
    control->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
}

void CVudToolDlg::HistoryChanged() {
    RefreshTitle();
    ScheduleProblems();
    UpdateEditActions();
    if (tables_) tables_->Refresh();
}

void CVudToolDlg::OpenQuickFind(const QString& text) {
    if (!core_.characterRecord) return;
    FlushPendingEdits();
    core_.LoadAllUnits();
    if (!quickFind_) {
        quickFind_ = new QuickFindBox([this](const FindTarget& target) { GoTo(target); }, this);
    }
    std::vector<FindItem> items;
    std::vector<FindTarget> targets;
    BuildFindList(core_, items, targets);
    quickFind_->Open(std::move(items), std::move(targets));
    if (!text.isEmpty()) quickFind_->edit()->setText(text);
}

QString CVudToolDlg::IconUsesText(int icon) {
    core_.LoadAllUnits();
    QStringList faces, buttons;
    for (std::int32_t unit = 0; unit < kCharacterIdCount; ++unit) {
        const CharacterRecord* r = core_.UnitData(unit);
        if (!r) continue;
        for (int g = 0; g < std::clamp(r->numberOfGrade, 0, kMaxGrades); ++g) {
            if (r->grades[g].charBigFace == icon || r->grades[g].charSmallFace == icon) {
                faces << tr("%1 grade %2")
                             .arg(QString::fromUtf8(UnitFileTable[unit]).section(u'.', 0, 0))
                             .arg(g + 1);
            }
        }
    }
    const MenuTable& menu = *core_.menuTable;
    for (int b = 0; b < std::clamp(menu.buttonCount, 0, kMaxButtons); ++b) {
        if (menu.buttons[b].imageIndex == icon) buttons << QString::number(b + 1);
    }
    QStringList uses;
    if (!faces.isEmpty()) uses << tr("Grade faces: %1").arg(faces.join(QStringLiteral(", ")));
    if (!buttons.isEmpty()) uses << tr("buttons: %1").arg(buttons.join(QStringLiteral(", ")));
    return tr("Icon %1").arg(icon) + u'\n' +
           (uses.isEmpty() ? tr("Not used") : uses.join(QStringLiteral("; ")));
}

QString CVudToolDlg::UsedByText(int button) {
    core_.LoadAllUnits();
    QStringList users;
    for (std::int32_t unit = 0; unit < kCharacterIdCount; ++unit) {
        const CharacterRecord* r = core_.UnitData(unit);
        if (!r) continue;
        const auto names = [button](const std::int32_t* list, std::int32_t count) {
            const std::int32_t* end = list + std::clamp(count, 0, kMaxListEntries);
            return std::find(list, end, button) != end;
        };
        const QString link =
            QStringLiteral("<a href=\"%1\">%2</a>")
                .arg(unit)
                .arg(QString::fromUtf8(UnitFileTable[unit]).section(u'.', 0, 0).toHtmlEscaped());
        if (names(r->commandButtonIndex, r->commandCount)) users << tr("%1 (command)").arg(link);
        if (names(r->subMenuButtonIndex, r->subMenuCount)) users << tr("%1 (sub-menu)").arg(link);
    }
    if (users.isEmpty()) return tr("Not used by any unit");
    // As many as the line has room for.
    constexpr qsizetype kNamed = 12;
    const qsizetype more = users.size() - kNamed;
    if (more > 0) {
        users.erase(users.begin() + kNamed, users.end());
        users << tr("and %1 more").arg(more);
    }
    return tr("Used by: %1").arg(users.join(QStringLiteral(", ")));
}

void CVudToolDlg::GoTo(const FindTarget& target) {
    if (target.unit >= 0 && target.unit != core_.currentUnit && !BringUnit(target.unit)) return;
    CPage* shown = page(target.page);
    if (!shown) return;
    sheets_.ShowSheet(shown);
    if (target.record >= 0) shown->MoveToPositions({target.record});
}

void CVudToolDlg::OpenProblems() {
    if (!core_.characterRecord) return;
    FlushPendingEdits();
    if (!problemsWnd_) {
        problemsWnd_ =
            new ProblemsWnd([this](const Problem& problem) { GoToProblem(problem); }, this);
    }
    core_.LoadAllUnits();
    RenewProblems();
    problemsWnd_->show();
    problemsWnd_->raise();
    problemsWnd_->activateWindow();
}

void CVudToolDlg::RenewProblems() {
    problemsTimer_.stop();
    // The count is of every unit: nothing until every unit is read.
    if (!core_.characterRecord || !core_.AllUnitsLoaded()) return;
    problems_ = CheckHeldData(core_);
    RefreshTitle();
    if (problemsWnd_) problemsWnd_->SetProblems(problems_);
}

void CVudToolDlg::GoToProblem(const Problem& problem) {
    // The page that shows each part of the data, and which of its positions chooses the record
    // (the Level page's are the level, then the command and the sub-menu entry, from 1).
    struct Where {
        int page;
        std::size_t slot;
        int first;  // the record 0's position
    };
    Where where{kCommonPage, 0, 0};
    switch (problem.area) {
        case ProblemArea::Unit:
            break;
        case ProblemArea::Grade:
            where.page = kGradePage;
            break;
        case ProblemArea::CommandList:
            where = {kLevelPage, 1, 1};
            break;
        case ProblemArea::SubMenuList:
            where = {kLevelPage, 2, 1};
            break;
        case ProblemArea::Button:
            where.page = kButtonPage;
            break;
        case ProblemArea::Magic:
            where.page = kMagicPage;
            break;
        case ProblemArea::Ability:
            where.page = kAbilityPage;
            break;
        case ProblemArea::ObjectType:
            where.page = kObjectTypePage;
            break;
    }
    const DataBlock blockKind = kPageList[where.page].block;
    if (blockKind == DataBlock::Unit && problem.unit != core_.currentUnit &&
        !BringUnit(problem.unit))
        return;
    CPage* target = page(where.page);
    const char* block =
        blockKind == DataBlock::Unit   ? reinterpret_cast<const char*>(core_.characterRecord.get())
        : blockKind == DataBlock::Menu ? reinterpret_cast<const char*>(core_.menuTable.get())
                                       : reinterpret_cast<const char*>(core_.muaTable.get());
    if (!target || !block) return;
    activateWindow();
    raise();
    sheets_.ShowSheet(target);
    if (problem.record >= 0) {
        std::vector<int> at = target->Positions();
        if (where.slot < at.size()) {
            at[where.slot] = problem.record + where.first;
            target->MoveToPositions(at);
        }
    }
    if (const int id = target->exchange().ControlOfField(block + problem.offset))
        FocusControl(*target, id);
}

void CVudToolDlg::OpenDataTables() {
    if (!core_.characterRecord) return;
    if (!tables_) {
        FlushPendingEdits();
        core_.LoadAllUnits();
        // A window of its own beside this one, not kept above it.
        tables_ = new DataTablesWnd(core_, this);
    }
    tables_->show();
    tables_->raise();
    tables_->activateWindow();
}

void CVudToolDlg::BeginTableEdit(const QString& name, const std::vector<std::int32_t>& units) {
    FlushPendingEdits();
    history_.BeginTableEdit(name, units);
}

void CVudToolDlg::EndTableEdit() {
    history_.EndEdit();
    // The pages show what the tables changed, each where it was.
    ShowChangedData({DataBlock::Unit, DataBlock::Menu, DataBlock::Mua}, -1, {}, 0);
}

void CVudToolDlg::RebindUnitPages() {
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (kPageList[i].editsUnit && pages_[i]) kPageList[i].bind(*pages_[i], core_);
    }
}

void CVudToolDlg::BindPages() {
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i])
            kPageList[i].bind(*pages_[i], core_);
        else
            kPageList[i].bindUnmade(core_);
    }
    if (CCommonPro* common = commonPage()) common->SetMainWindow(this);
}

void CVudToolDlg::ShowFirstSheet() {
    if (QWidget* first = sheets_.GetFirstSheet()) first->setVisible(true);
}

void CVudToolDlg::HandIconsToPages() {
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (kPageList[i].takesIcons && pages_[i]) pages_[i]->SetIconGroups(core_.spriteGroups);
    }
}

void CVudToolDlg::ReportIconFileFailure(const std::string& path, const std::string& reason) {
    ShowMessage("\"" + path + "\": " + reason);
}

}  // namespace vud
