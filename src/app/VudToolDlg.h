#pragma once
// The main window: a dialog holding the tab strip and the eight editor pages, carrying the editor
// core and answering its hooks, and mapping the user's commands (the File context menu, Ctrl+S,
// closing the window) to the core's operations.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <QDialog>
#include <QTimer>

#include "app/DataFolderLock.h"
#include "app/DialogPrompts.h"
#include "app/EditHistory.h"
#include "core/DataRules.h"
#include "core/EditorCore.h"
#include "pages/CommonPro.h"
#include "sheets/SheetsDialog.h"
#include "tables/TableEditHost.h"

class QAction;
class QKeyEvent;
class QMenu;

namespace vud {

class CLevelPro;
class CPage;
class DataTablesWnd;
class ProblemsWnd;
class QuickFindBox;
struct FindTarget;
class UserPrompts;

class CVudToolDlg : public QDialog,
                    public EditorHooks,
                    public UnitSwitcher,
                    private EditHistoryHost,
                    private TableEditHost {
public:
    // File menu command IDs (Open: another data folder; Undo, Redo and Revert Unit: the edit
    // history).
    enum Commands {
        ID_FILE_NEW = 57600,
        ID_FILE_OPEN = 57601,
        ID_FILE_SAVE = 57603,
        ID_FILE_SAVE_AS = 57604,
        ID_EDIT_UNDO = 57643,
        ID_EDIT_REDO = 57644,
        ID_FILE_REVERT_UNIT = 32772,
        ID_VIEW_DATA_TABLES = 32773,
        ID_EDIT_FIND = 57636,
        ID_VIEW_PROBLEMS = 32774,
        ID_APP_EXIT = 32771,
        IDM_ABOUTBOX = 16,
    };

    explicit CVudToolDlg(UserPrompts& prompts, QWidget* parent = nullptr);
    ~CVudToolDlg() override;

    // Locks the working directory for this editor, asking when another editor holds it: how the
    // folder is opened, for writing (in its lock), read-only or not at all (the user chose to
    // quit). Called before OnInitDialog.
    FolderAccess LockDataFolder();
    // Creates the tab strip and the first page, then starts the editor core (reads the data files
    // of the working directory). Called once, before the window is shown. The icon file is read
    // on another thread from the window's construction on; the icons reach the pages in the event
    // loop once read and start-up has run.
    void OnInitDialog();
    // Whether the icons of this start-up have reached the pages (or the icon file could not be
    // read and the user was told).
    bool IconsLoaded() const { return !iconsPending_; }
    // Whether the icon file has been read (the icons may not have reached the pages yet).
    bool IconsRead() const { return iconsRead_; }
    // Waits for the icon file to be read and hands the icons to the pages now.
    void WaitForIcons();

    // The File context menu (with the About item); built on first use and kept.
    QMenu* ContextMenu();
    // What the menu commands do.
    void OnCommand(int commandId);

    EditorCore& core() { return core_; }
    CSheetsDialog& sheets() { return sheets_; }
    EditHistory& history() { return history_; }
    // The first page of class P (made now if it was not yet), or null.
    template <typename P>
    P* PageOf() const {
        for (int pass = 0; pass < 2; ++pass) {
            for (CPage* p : pages_) {
                if (auto* page = dynamic_cast<P*>(p)) return page;
            }
            if (pass == 0) const_cast<CVudToolDlg*>(this)->MakeAllPages();
        }
        return nullptr;
    }
    // The Common page, made with the window.
    CCommonPro* commonPage() const;
    CLevelPro* levelPage() const;
    // The pages in tab order, 0 = Common (made now if it was not yet); null outside the list.
    // The other pages are made when first shown or asked for.
    CPage* page(int index) const;
    // Whether the page has been made.
    bool PageMade(int index) const {
        return index >= 0 && std::size_t(index) < pages_.size() && pages_[std::size_t(index)];
    }
    // How many pages the window has (the length of its page list).
    static int PageCount();

    // Opens another data folder: saves as closing does (asking after a failure), asks for the
    // folder, then starts on it as the program starts on a folder and remembers it.
    void OpenFolder();
    // Applies what was typed into count boxes whose editing has not finished yet.
    void FlushPendingEdits();
    // Data Tables (Ctrl+T): every unit of the folder read at the first opening, then the window
    // shown and raised.
    void OpenDataTables();
    // Quick find (Ctrl+F): every unit of the folder read at the first opening, then the box
    // shown over the window.
    void OpenQuickFind(const QString& text = {});
    QuickFindBox* quickFind() const { return quickFind_; }
    // Shows a found record where it lives: its unit made current as choosing it in the list does,
    // its page, its record.
    void GoTo(const FindTarget& target);
    // The Button page's "Used by:" line for a button: the units whose command or sub-menu list
    // names it, each a link to its unit.
    QString UsedByText(int button);
    // The pickers' tooltip of an icon: the grade faces and buttons that use it.
    QString IconUsesText(int icon);
    // The data tables window, once opened; null before.
    DataTablesWnd* dataTables() const { return tables_; }
    // Problems (F8): every unit of the folder read if it was not yet, then the window beside this
    // one shown and raised.
    void OpenProblems();
    ProblemsWnd* problemsWindow() const { return problemsWnd_; }
    // What is wrong in the data held now, as last checked (renewed in the event loop's next turn
    // after every change, once every unit has been read).
    const std::vector<Problem>& problems() const { return problems_; }
    // Makes the page of kPageList[index] in its stand-in's place, bound; the page when it exists.
    CPage* MakePage(std::size_t index);
    void MakeAllPages();
    // Reads the icon file on another thread; FinishIconLoad follows in the event loop.
    void StartIconLoad();
    void FinishIconLoad();
    // Checks the data again now: the list, the count in the title.
    void RenewProblems();
    // Shows where a problem lies: its unit made current when it is a unit's field, its page at
    // its record, its box focused.
    void GoToProblem(const Problem& problem);

    // The end of the session (logging out, a termination signal): closes the window the normal
    // way, saving everything, without asking; failures go to standard error. An open message box
    // or file dialog is closed first, and the window closes once the operation that opened it
    // has returned.
    void EndSession();
    // Everything has been saved for the last time; the window is ending.
    bool ended() const { return ended_; }

    // UnitSwitcher
    void SwitchUnit(std::int32_t index) override;

protected:
    // Enter and Escape end nothing.
    void accept() override {}
    void reject() override {}
    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    // Shift+F10 and the context-menu key anywhere in the window, a box included, open the File
    // menu at the focused control.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // EditorHooks
    void ShowMessage(const std::string& text, const std::string& detail = {}) override;
    bool Ask(const std::string& question, const std::string& yes, const std::string& no,
             const std::string& detail = {}) override;
    void TellUser(const QString& text, const QString& detail) override;
    void ResolveConflicts(std::vector<Conflict>& conflicts) override;
    void BeginDataChange(const std::string& name, const std::vector<std::int32_t>& units) override;
    void EndDataChange() override;
    std::optional<std::string> AskSaveFileName() override;
    void SetWindowTitle(const std::string& text) override;
    void RebindUnitPages() override;
    void BindPages() override;
    void ShowFirstSheet() override;
    void HandIconsToPages() override;
    void ReportIconFileFailure(const std::string& path, const std::string& reason) override;

    void Exit();
    // Saves everything; after a failed save asks whether to go on anyway (unless nobody can be
    // asked). True when the editor may leave the data.
    bool SaveAllBeforeLeaving();
    // Save in a read-only editor: why nothing is saved.
    void TellReadOnly();
    // The same, once, for the end of the window. True when the window may end.
    bool SaveAllBeforeEnding();
    // The File menu at the focused control, for the keyboard.
    void PopupMenuAtFocus();
    // The first size, limited to the screen's available area.
    void FitToScreen();
    // The title the core gave, with "*" after the file name while data is not yet written, and
    // the folder.
    void RefreshTitle();
    // The problems checked again in the event loop's next turn (changes made in one turn are
    // checked once).
    void ScheduleProblems() { problemsTimer_.start(); }
    // Focuses a page's control, scrolled into view; a box's text selected.
    void FocusControl(CPage& page, int controlId);
    // The menu's Undo, Redo and Revert Unit items as the history and the unit stand.
    void UpdateEditActions();
    // Every field of the unit back to its base, as one step.
    void RevertUnit();
    // The history command a key stands for (Ctrl+Z; Ctrl+Y, Ctrl+Shift+Z), or 0.
    static int HistoryCommandOf(const QKeyEvent& key);

    // EditHistoryHost
    EditorCore& Core() override { return core_; }
    int PageIndexOf(const QWidget& page) const override;
    CPage* PageAt(int index) const override { return page(index); }
    bool BringUnit(std::int32_t unit) override;
    void ShowChangedData(const std::vector<DataBlock>& blocks, int page,
                         const std::vector<int>& positions, int controlId) override;
    void HistoryChanged() override;

    // TableEditHost
    UserPrompts& TablesPrompts() override { return prompts_; }
    void BeginTableEdit(const QString& name, const std::vector<std::int32_t>& units) override;
    void EndTableEdit() override;
    void SaveFromTables() override { OnCommand(ID_FILE_SAVE); }

    UserPrompts& prompts_;
    DataFolderLock folderLock_;
    ConsolePrompts console_;  // instead of prompts_ once the session is ending
    EditorCore core_;
    EditHistory history_;
    CSheetsDialog sheets_;
    std::vector<CPage*> pages_;       // children of the window, in tab order; null until made
    std::vector<QWidget*> standIns_;  // the tab strip's sheets of pages not made yet
    QMenu* menu_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    QAction* revertUnitAction_ = nullptr;
    QuickFindBox* quickFind_ = nullptr;
    DataTablesWnd* tables_ = nullptr;  // a window of its own, deleted with this one
    ProblemsWnd* problemsWnd_ = nullptr;
    std::vector<Problem> problems_;
    QTimer problemsTimer_;       // renews the problems
    QTimer unitsTimer_;          // reads every unit once the window is up
    std::thread iconThread_;     // reads the icon file at start-up
    bool iconsPending_ = false;  // read or being read, not yet handed to the pages
    std::atomic<bool> iconsRead_ = false;
    bool startedUp_ = false;   // OnInitDialog has started the core
    QString coreTitle_;        // as the core last set it
    bool ended_ = false;       // SaveAll has run; the window is ending
    bool asking_ = false;      // the close question is open
    bool unattended_ = false;  // the session is ending: nobody answers any more
};

}  // namespace vud
