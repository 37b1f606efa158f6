#pragma once
// What is wrong in the data itself, whatever file it was read from: values the editor's lists
// and buttons cannot show, icons and buttons that do not exist, buttons of one list sharing a hot
// key, a unit that is not the unit of its row. One rule set for `vudcli lint`, which checks the
// files on disk, and for the editor's problems list, which checks the data it holds.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/CharacterRecord.h"
#include "data/MenuTable.h"
#include "data/MuaTable.h"

namespace vud {

// Where a problem lies, for going there: which part of the data the pages show it in.
enum class ProblemArea {
    Unit,         // a common field of a unit: the Common page
    Grade,        // a grade of a unit: the Grade page at that grade
    CommandList,  // an entry of a unit's command list: the Level page at that entry
    SubMenuList,  // an entry of a unit's sub-menu list: the Level page at that entry
    Button,       // the Button page at that button
    Magic,
    Ability,
    ObjectType,
};

struct Problem {
    std::string file;     // the data file's name
    std::string path;     // the field as `vudcli dump` names it ("grades[0].charBigFace")
    std::string message;  // what is wrong with it
    ProblemArea area = ProblemArea::Unit;
    std::int32_t unit = -1;  // the unit's row, for the unit areas
    int record = -1;         // the grade, list entry, button or table entry; -1 for none
    // The field's byte offset in its block (CharacterRecord, MenuTable or MuaTable).
    std::size_t offset = 0;

    // "FILE: PATH: message", as `vudcli lint` prints it.
    std::string Line() const;
    bool operator==(const Problem&) const = default;
};

// What the rules of one file need to know of the others.
struct RuleContext {
    // Icons in the icon file; none when it could not be read (icon indices are then not
    // checked).
    std::optional<std::int64_t> iconCount;
    // The buttons; null when the menu file could not be read (list entries and hot keys are then
    // not checked).
    const MenuTable* menu = nullptr;
    // How many of the menu's first buttons hold their own data (a file that ends early holds
    // fewer than its count): only those take part in the hot key rule.
    std::int32_t buttonsHeld = 0;
};

// A unit's data, read from `file` for the unit file table's row `row` (-1: no row); characterId
// is the unit's ID as the file holds it (the editor holds every unit under its row).
void CheckUnitRules(const CharacterRecord& r, std::int32_t characterId, std::int32_t row,
                    const std::string& file, const RuleContext& context,
                    std::vector<Problem>& problems);
void CheckMenuRules(const MenuTable& t, const std::string& file, const RuleContext& context,
                    std::vector<Problem>& problems);
void CheckMuaRules(const MuaTable& t, const std::string& file, std::vector<Problem>& problems);

class EditorCore;
// The problems of the data the editor holds: the menu and magic files' data, then every unit it
// holds (all of them once it has loaded every unit), in the order of `vudcli lint`.
std::vector<Problem> CheckHeldData(const EditorCore& core);

}  // namespace vud
