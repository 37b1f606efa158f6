/*
 * Turns edits into undo steps: the data is copied when the outermost edit begins and compared when
 * it ends, and the bytes that differ are pushed onto a QUndoStack. Begin and end calls must pair
 * up, since a shared depth counter decides which of them copy and compare. Undo and redo first
 * check the step against the data and make its unit current where needed; the stack then calls the
 * step, which writes the bytes and has the host show them. Meanwhile a flag keeps edits reported
 * by handlers out of the history.
 */
#include "app/EditHistory.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUndoCommand>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

#include "core/EditorCore.h"
#include "core/FieldSchema.h"
#include "core/GameNames.h"
#include "data/ShownText.h"
#include "pages/Page.h"

namespace vud {

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("EditHistory", text);
}

// The block's bytes in the editor, or an empty span before start-up.
std::span<std::uint8_t> LiveBytes(EditorCore& core, DataBlock block) {
    switch (block) {
        case DataBlock::Unit:
            return core.characterRecord ? BytesOf(*core.characterRecord)
                                        : std::span<std::uint8_t>{};
        case DataBlock::Menu:
            return core.menuTable ? BytesOf(*core.menuTable) : std::span<std::uint8_t>{};
        case DataBlock::Mua:
            return core.muaTable ? BytesOf(*core.muaTable) : std::span<std::uint8_t>{};
    }
    return {};
}

// The values also index Snapshot::bytes, so a new block needs an entry here, a longer array there
// and a case in each switch over DataBlock.
constexpr DataBlock kBlocks[] = {DataBlock::Unit, DataBlock::Menu, DataBlock::Mua};

}  // namespace

// The data as an edit found it.
struct EditHistory::Snapshot {
    bool taken = false;
    std::int32_t unit = -1;
    std::vector<std::uint8_t> bytes[3];  // by DataBlock
    // Becomes null by itself if the page is destroyed during the edit; EndEdit then files the step
    // under page -1.
    QPointer<QWidget> page;
    int controlId = 0;
    EditKind kind = EditKind::Choice;
    QString name;  // a window edit's name
    std::vector<int> positions;
    bool table = false;  // a data tables edit: the units below instead of the Unit block
    std::vector<std::pair<std::int32_t, std::vector<std::uint8_t>>> units;
};

// One step: the bytes it changed in each block, and where it was made.
class EditHistory::Step final : public QUndoCommand {
public:
    explicit Step(EditHistory& history) : history_(history) {}

    // Keys typed into one box, at one place, while the box kept the focus, are one step.
    int id() const override { return typing ? 1 : -1; }
    // QUndoStack calls this on the newest step with the one being pushed, and only when their ids
    // are equal and not -1. On true it deletes the pushed step, so whatever must be kept has to be
    // taken over here. Table edits are begun as EditKind::Choice and don't get this far, so
    // unitEdits needs no merging.
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const Step*>(other);
        if (!history_.typingOpen_ || !next->typing || next->unit != unit || next->page != page ||
            next->controlId != controlId || next->before != after) {
            return false;
        }
        for (const auto& [block, changes] : next->edits) {
            const auto mine =
                std::find_if(edits.begin(), edits.end(),
                             [block = block](const auto& e) { return e.first == block; });
            if (mine == edits.end()) {
                edits.emplace_back(block, changes);
            } else {
                mine->second = CombineChanges(mine->second, changes);
            }
        }
        std::erase_if(edits, [](const auto& e) { return e.second.empty(); });
        after = next->after;
        setText(next->text());
        // Typed back to where it began: nothing is left to undo.
        setObsolete(edits.empty());
        return true;
    }
    void undo() override { history_.Apply(*this, /*redo=*/false); }
    void redo() override {
        // Pushed after the change was made.
        if (fresh_) {
            // QUndoStack::push calls redo at once, when the bytes are already in place, so that
            // first call is swallowed and later ones apply.
            fresh_ = false;
            return;
        }
        history_.Apply(*this, /*redo=*/true);
    }
    bool Changes(DataBlock block) const {
        return std::any_of(edits.begin(), edits.end(),
                           [block](const auto& e) { return e.first == block; });
    }

    std::int32_t unit = -1;
    std::vector<std::pair<DataBlock, ByteChanges>> edits;
    std::vector<std::pair<std::int32_t, ByteChanges>> unitEdits;  // a data tables edit's units
    int page = -1;
    int controlId = 0;
    std::vector<int> before, after;  // the page's positions
    bool typing = false;

private:
    EditHistory& history_;
    bool fresh_ = true;
};

EditHistory::EditHistory(EditHistoryHost& host)
    : host_(host), before_(std::make_unique<Snapshot>()) {
    stack_.setUndoLimit(kStepsKept);
}

EditHistory::~EditHistory() = default;

void EditHistory::BeginEdit(QWidget& page, int controlId, EditKind kind) {
    Begin(&page, controlId, kind, {});
}

void EditHistory::BeginWindowEdit(const QString& name) {
    Begin(nullptr, 0, EditKind::Choice, name);
}

void EditHistory::BeginTableEdit(const QString& name, std::vector<std::int32_t> units) {
    Begin(nullptr, 0, EditKind::Choice, name, std::move(units), /*table=*/true);
}

void EditHistory::Begin(QWidget* page, int controlId, EditKind kind, const QString& name,
                        std::vector<std::int32_t> units, bool table) {
    // The counter goes up even when nothing is recorded, so that the matching EndEdit can bring it
    // back down. One edit inside another gives the depths 1, 2, 1, 0: only the first begin takes a
    // snapshot and only the last end compares.
    if (depth_++ > 0 || applying_) return;
    EditorCore& core = host_.Core();
    Snapshot& s = *before_;
    s.taken = core.characterRecord != nullptr;
    if (!s.taken) return;
    s.unit = core.currentUnit;
    // Keeps EndEdit from comparing the Unit block as well: the current unit, when listed, is
    // covered by s.units and would be recorded twice.
    s.table = table;
    s.units.clear();
    // Duplicates go, so each unit has one copy and one set of changes: {7, 3, 7} becomes {3, 7}.
    // Units without data are left out.
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());
    for (std::int32_t unit : units) {
        if (const CharacterRecord* data = core.UnitData(unit)) {
            const std::span<const std::uint8_t> bytes = BytesOf(*data);
            s.units.emplace_back(unit, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        }
    }
    for (DataBlock block : kBlocks) {
        const std::span<const std::uint8_t> live = LiveBytes(core, block);
        // The span looks at live memory that the edit is about to change, so the bytes have to be
        // copied.
        s.bytes[static_cast<int>(block)].assign(live.begin(), live.end());
    }
    s.page = page;
    s.controlId = controlId;
    s.kind = kind;
    s.name = name;
    const int index = page ? host_.PageIndexOf(*page) : -1;
    s.positions = index >= 0 ? host_.PageAt(index)->Positions() : std::vector<int>{};
}

void EditHistory::EndEdit() {
    if (depth_ == 0 || --depth_ > 0 || applying_) return;
    Snapshot& s = *before_;
    if (!s.taken) return;
    s.taken = false;
    EditorCore& core = host_.Core();

    auto step = std::make_unique<Step>(*this);
    step->unit = s.unit;
    for (DataBlock block : kBlocks) {
        // A unit switch is a move, not an edit: the record then holds another unit.
        if (block == DataBlock::Unit && (core.currentUnit != s.unit || s.table)) continue;
        ByteChanges changes =
            ChangesBetween(s.bytes[static_cast<int>(block)], LiveBytes(core, block));
        if (!changes.empty()) step->edits.emplace_back(block, std::move(changes));
    }
    for (const auto& [unit, bytes] : s.units) {
        if (CharacterRecord* data = core.UnitData(unit)) {
            ByteChanges changes = ChangesBetween(bytes, BytesOf(*data));
            if (!changes.empty()) step->unitEdits.emplace_back(unit, std::move(changes));
        }
    }
    s.units.clear();
    if (step->edits.empty() && step->unitEdits.empty()) {
        // No bytes changed, so no step is pushed and the undone steps can still be redone; a push
        // would drop them.
        host_.HistoryChanged();
        return;
    }
    step->page = s.page ? host_.PageIndexOf(*s.page) : -1;
    CPage* page = host_.PageAt(step->page);
    step->controlId = s.controlId;
    step->before = s.positions;
    step->after = page ? page->Positions() : std::vector<int>{};
    step->typing = s.kind == EditKind::Typing;

    QString name = s.name;
    if (page) {
        name = s.controlId == kIconPickControl ? Tr("Icon Pick") : FieldName(*page, s.controlId);
        if (s.kind == EditKind::Revert) name = Tr("Revert %1").arg(name);
    }
    // Where: the file of the one block changed, and the page's place.
    if (step->edits.size() == 1 && step->unitEdits.empty()) {
        QString place = BlockFileName(step->edits.front().first, s.unit);
        if (page && !page->PlaceName().isEmpty()) place += u' ' + page->PlaceName();
        // With Hit Point changed at a place named "grade 1", the text becomes "Hit Point
        // (H_Archer.vud grade 1)". A step that touches several blocks or listed units gets no
        // place, as no single file would cover it.
        name += QStringLiteral(" (%1)").arg(place);
    }
    step->setText(name);

    // Copied out first, because push may merge the step into the last one and delete it.
    // typingOpen_ is set only after push, since mergeWith reads the value left by the step before:
    // a choice leaves it false, so keys typed next start a new step.
    const bool typing = step->typing;
    stack_.push(step.release());
    typingOpen_ = typing;
    host_.HistoryChanged();
}

QString EditHistory::FieldName(CPage& page, int controlId) const {
    // A field of the tables is named as the field schema names it, wherever it is edited.
    const BlockField found = host_.Core().FieldAt(page.exchange().FieldOfControl(controlId));
    if (found.field) return QString::fromStdString(found.field->Title());
    return page.exchange().ControlName(controlId);
}

QString EditHistory::BlockFileName(DataBlock block, std::int32_t unit) const {
    EditorCore& core = host_.Core();
    std::string path;
    switch (block) {
        case DataBlock::Unit:
            if (unit >= 0 && unit < kCharacterIdCount)
                return QString::fromUtf8(UnitFileTable[unit]);
            return {};
        case DataBlock::Menu:
            path = core.menuFile().path;
            break;
        case DataBlock::Mua:
            path = core.muaFile().path;
            break;
    }
    return QString::fromStdString(std::filesystem::path(path).filename().string());
}

// Finds the live block that holds the field by its address and returns the same offset in that
// block's base: a field 40 bytes into the menu table gives the address 40 bytes into the menu's
// base. The whole field must lie inside the block; a field elsewhere, or in a block without a
// base, gives null.
const void* EditHistory::BaseOf(const void* field, std::size_t size) const {
    EditorCore& core = host_.Core();
    const auto at = reinterpret_cast<std::uintptr_t>(field);
    const auto lookUp = [&](const auto* live, const auto* base, const void** found) {
        if (!live) return false;
        const auto start = reinterpret_cast<std::uintptr_t>(live);
        if (at < start || at + size > start + sizeof(*live)) return false;
        *found = base ? reinterpret_cast<const std::uint8_t*>(base) + (at - start) : nullptr;
        return true;
    };
    const void* found = nullptr;
    if (lookUp(core.characterRecord.get(), core.UnitRunBase(), &found) ||
        lookUp(core.menuTable.get(), core.MenuRunBase(), &found) ||
        lookUp(core.muaTable.get(), core.MuaRunBase(), &found)) {
        return found;
    }
    return nullptr;
}

bool EditHistory::UnitDiffersFromBase() const {
    EditorCore& core = host_.Core();
    const CharacterRecord* base = core.UnitRunBase();
    return core.characterRecord && base &&
           std::memcmp(core.characterRecord.get(), base, sizeof(CharacterRecord)) != 0;
}

bool EditHistory::Undo() {
    return Move(/*redo=*/false);
}

bool EditHistory::Redo() {
    return Move(/*redo=*/true);
}

bool EditHistory::Move(bool redo) {
    if (depth_ > 0 || applying_) return false;
    // index() counts the steps now in effect. With 3 steps and one undone it is 2, so undo takes
    // command 1 and redo takes command 2.
    const int at = redo ? stack_.index() : stack_.index() - 1;
    if (at < 0 || at >= stack_.count()) return false;
    const auto* step = static_cast<const Step*>(stack_.command(at));
    EditorCore& core = host_.Core();
    // A step applies to the data it was made on, or not at all: never to a unit brought by
    // copying another one into it.
    if (!Fits(*step, redo)) return false;
    // Fits has agreed by now, so a refused step doesn't leave the user on another unit. Table
    // steps keep their units apart from edits, so Changes is false for them and no switch happens.
    if (step->Changes(DataBlock::Unit) && step->unit != core.currentUnit &&
        !host_.BringUnit(step->unit)) {
        return false;
    }
    // Showing the data again may run page handlers that begin and end edits; the flag keeps those
    // from being pushed in the middle of the stack's own undo or redo.
    applying_ = true;
    if (redo) {
        stack_.redo();
    } else {
        stack_.undo();
    }
    applying_ = false;
    typingOpen_ = false;
    host_.HistoryChanged();
    return true;
}

bool EditHistory::Fits(const Step& step, bool redo) {
    EditorCore& core = host_.Core();
    // For a byte changed from 5 to 9, undo expects to find 9 and redo expects 5.
    const bool now = !redo;  // the side of each change the data holds now
    // An empty why selects the message that the data differs; otherwise the file could not be read
    // and why is shown as the detail.
    const auto refuse = [&](const QString& file, const std::string& why) {
        host_.TellUser(
            (why.empty() ? Tr("\"%1\" 화일의 데이터가 이 단계를 만들 때와 달라서 이 단계를 "
                              "적용할 수 없어요. 아무것도 바꾸지 않았어요.")
                         : Tr("\"%1\" 화일을 읽을 수 없어서 이 단계를 적용할 수 없어요. "
                              "아무것도 바꾸지 않았어요."))
                .arg(file),
            QString::fromStdString(ShownText(why)));
        return false;
    };
    const auto unitFile = [&](std::int32_t unit) {
        return QString::fromStdString(ShownText(core.UnitPathOf(unit)));
    };
    for (const auto& [block, changes] : step.edits) {
        if (block != DataBlock::Unit) {
            if (!ChangesFit(LiveBytes(core, block), changes, now))
                return refuse(BlockFileName(block, step.unit), {});
            continue;
        }
        std::string why;
        // The step's unit may not be current, so this checks the record a switch would bring, not
        // the live block, which may hold another unit.
        const std::unique_ptr<CharacterRecord> data = core.UnitDataOnSwitch(step.unit, &why);
        if (!data) return refuse(unitFile(step.unit), why);
        if (!ChangesFit(BytesOf(*data), changes, now)) return refuse(unitFile(step.unit), {});
    }
    for (const auto& [unit, changes] : step.unitEdits) {
        const CharacterRecord* data = core.UnitData(unit);
        if (!data) return refuse(unitFile(unit), "the editor holds no data of this unit");
        if (!ChangesFit(BytesOf(*data), changes, now)) return refuse(unitFile(unit), {});
    }
    return true;
}

void EditHistory::Apply(const Step& step, bool redo) {
    EditorCore& core = host_.Core();
    std::vector<DataBlock> blocks;
    for (const auto& [block, changes] : step.edits) {
        ApplyChanges(LiveBytes(core, block), changes, redo);
        blocks.push_back(block);
    }
    for (const auto& [unit, changes] : step.unitEdits) {
        CharacterRecord* data = core.UnitData(unit);
        if (!data) continue;
        ApplyChanges(BytesOf(*data), changes, redo);
        // The Unit block stands for the current unit, so it has to be reported as changed for the
        // pages to show it again.
        if (unit == core.currentUnit) blocks.push_back(DataBlock::Unit);
    }
    host_.ShowChangedData(blocks, step.page, redo ? step.after : step.before, step.controlId);
}

void EditHistory::Clear() {
    stack_.clear();
    typingOpen_ = false;
    host_.HistoryChanged();
}

}  // namespace vud
