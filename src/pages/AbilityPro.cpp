/*
 * Describes the Ability page as constant data: its controls, the AbilityEntry field behind each
 * value control, and the way to the entries in a MuaTable. CMuaTablePro gets all of it as one
 * layout, and the class adds no behaviour of its own.
 */
#include "pages/AbilityPro.h"

#include "core/GameNames.h"

namespace vud {

namespace {

using A = CAbilityPro;
using E = AbilityEntry;

const ControlTemplate kControls[] = {
    TableLabel("Ability ID:", 7),      TableList(A::IDC_ABILITY_ID, 7, 156, 244, kAbilityNames),
    TableLabel("Memorize Delay:", 22), TableBox(A::IDC_MEMORIZE_DELAY, 22),
    TableLabel("Mana:", 37),           TableBox(A::IDC_MANA, 37),
    TableLabel("Magic Style A:", 51),  StyleList(A::IDC_MAGIC_STYLE_A, 51, 106),
    TableLabel("Magic Style B:", 66),  StyleList(A::IDC_MAGIC_STYLE_B, 66, 119),
    TableLabel("Reserved1:", 81),      TableBox(A::IDC_RESERVED1, 81),
    TableLabel("Reserved2:", 96),      TableBox(A::IDC_RESERVED2, 96),
    TableLabel("Reserved3:", 111),     TableBox(A::IDC_RESERVED3, 111),
    TableLabel("Reserved4:", 126),     TableBox(A::IDC_RESERVED4, 126),
    TableLabel("Reserved5:", 141),     TableBox(A::IDC_RESERVED5, 141),
};

const PageTemplate kTemplate{142, "Ability", 344, 192, "System", 10, kControls};

// The ability ID list has no row here: it chooses the entry instead of holding one of its fields,
// so its ID goes to kLayout.
const Field<E> kRows[] = {
    {A::IDC_MANA, &E::mana},
    {A::IDC_RESERVED1, &E::reserved1},
    {A::IDC_RESERVED2, &E::reserved2},
    {A::IDC_RESERVED3, &E::reserved3},
    {A::IDC_RESERVED4, &E::reserved4},
    {A::IDC_RESERVED5, &E::reserved5},
    {A::IDC_MEMORIZE_DELAY, &E::memorizeDelay},
    {A::IDC_MAGIC_STYLE_A, &E::magicStyleA, ListPosition().ReadingBoxesFirst()},
    {A::IDC_MAGIC_STYLE_B, &E::magicStyleB, ListPosition().ReadingBoxesFirst()},
};

// Must follow kTemplate and kRows, which it is built from. The lambda returns a span over the
// table's own array, so a change made through it lands in the table itself.
const MuaTablePageLayout<E> kLayout{kTemplate, A::IDC_ABILITY_ID, &MuaTable::abilityCount,
                                    [](MuaTable& t) { return std::span<E>(t.abilityEntries); },
                                    kRows};

}  // namespace

const MuaTablePageLayout<AbilityEntry>& CAbilityPro::Layout() {
    return kLayout;
}

CAbilityPro::CAbilityPro(UserPrompts& prompts, QWidget* parent)
    : CMuaTablePro(kLayout, prompts, parent) {}

}  // namespace vud
