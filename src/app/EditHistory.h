#pragma once
// The edit history of a run. Every change the user makes to the data is one step on a
// QUndoStack: the pages report each handler's run (EditRecorder), the history compares the three
// data blocks before and after it and keeps the bytes that changed, with where the change was
// made (page, control, the page's place). Keys typed into one box join one step until the focus
// moves or another field changes. Undo and redo put the bytes back, switching first to the unit a
// step was made on, and show the change where it lives. The history also answers the pages'
// question for the base of a field: the block as this run first read its file.

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>
#include <QUndoStack>

#include "core/BlockChanges.h"
#include "pages/EditRecorder.h"

class QWidget;

namespace vud {

class CPage;
class EditorCore;

// The data blocks a step can change.
enum class DataBlock { Unit, Menu, Mua };

// What the history needs from the window.
class EditHistoryHost {
public:
    virtual EditorCore& Core() = 0;
    // The page's index in tab order; -1 for anything else.
    virtual int PageIndexOf(const QWidget& page) const = 0;
    virtual CPage* PageAt(int index) const = 0;
    // Makes the unit current as choosing it in the list does (the current unit saved first);
    // false when it is not current afterwards (the save failed and was reported).
    virtual bool BringUnit(std::int32_t unit) = 0;
    // The data of the blocks changed under the pages: they show it again, keeping their places.
    // Then, unless page is -1, that page is shown at the positions with the control focused.
    virtual void ShowChangedData(const std::vector<DataBlock>& blocks, int page,
                                 const std::vector<int>& positions, int controlId) = 0;
    // A step was added, undone or made again.
    virtual void HistoryChanged() = 0;
    // Tells the user why a step was not taken back or made again.
    virtual void TellUser(const QString& text, const QString& detail) = 0;

protected:
    ~EditHistoryHost() = default;
};

class EditHistory final : public EditRecorder {
public:
    // At least this many steps are kept.
    static constexpr int kStepsKept = 1000;

    explicit EditHistory(EditHistoryHost& host);
    ~EditHistory();
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    // EditRecorder
    void BeginEdit(QWidget& page, int controlId, EditKind kind) override;
    void EndEdit() override;
    const void* BaseOf(const void* field, std::size_t size) const override;

    // An edit the window makes itself (New, Revert Unit), named; ended by EndEdit.
    void BeginWindowEdit(const QString& name);
    // An edit of the data tables, named: the units it may change, wherever their data is held
    // (the current unit's record or a held unit), and the two tables; ended by EndEdit. Its
    // undo puts the units' bytes back without switching units.
    void BeginTableEdit(const QString& name, std::vector<std::int32_t> units);

    // Undoes the last step or makes the last undone one again; false when there was none or the
    // unit it was made on could not be made current.
    bool Undo();
    bool Redo();
    bool CanUndo() const { return stack_.canUndo(); }
    bool CanRedo() const { return stack_.canRedo(); }
    // The names of the steps Undo and Redo would take ("Hit Point (H_Archer.vud grade 1)").
    QString UndoName() const { return stack_.undoText(); }
    QString RedoName() const { return stack_.redoText(); }
    int StepCount() const { return stack_.count(); }
    // The next keys typed start a step of their own (the focus moved).
    void CloseTyping() { typingOpen_ = false; }
    // Forgets every step (another data folder).
    void Clear();
    // Whether the current unit differs from its base.
    bool UnitDiffersFromBase() const;

private:
    class Step;
    struct Snapshot;

    void Begin(QWidget* page, int controlId, EditKind kind, const QString& name,
               std::vector<std::int32_t> units = {}, bool table = false);
    // Whether the data the step would change still holds what the step left (undo) or found
    // (redo), its unit's data included wherever it is; says why not when it does not.
    bool Fits(const Step& step, bool redo);
    // Puts a step's bytes back (undo) or again (redo) and shows them.
    void Apply(const Step& step, bool redo);
    bool Move(bool redo);
    QString BlockFileName(DataBlock block, std::int32_t unit) const;
    // How a step names the field of a page's control.
    QString FieldName(CPage& page, int controlId) const;

    EditHistoryHost& host_;
    QUndoStack stack_;
    int depth_ = 0;          // edits begun and not ended
    bool applying_ = false;  // an undo or a redo is putting data back
    bool typingOpen_ = false;
    std::unique_ptr<Snapshot> before_;
};

}  // namespace vud
