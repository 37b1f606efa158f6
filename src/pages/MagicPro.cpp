/*
 * Describes a page for the magic entries of a MuaTable purely as data: the controls, the rows that
 * tie boxes to fields, and a layout that joins them with the table's count and entries. The class
 * adds no handling of its own; its constructor passes the layout to CMuaTablePro, which runs the
 * page.
 */
#include "pages/MagicPro.h"

#include "core/GameNames.h"

namespace vud {

namespace {

using M = CMagicPro;
using E = MagicEntry;

const ControlTemplate kControls[] = {
    TableLabel("Magic ID:", 7),        TableList(M::IDC_MAGIC_ID, 7, 159, 244, kMagicNames),
    TableLabel("Memorize Delay:", 22), TableBox(M::IDC_MEMORIZE_DELAY, 22),
    TableLabel("Mana: ", 37),          TableBox(M::IDC_MANA, 37),
    TableLabel("Magic Style A:", 52),  StyleList(M::IDC_MAGIC_STYLE_A, 52, 106),
    TableLabel("Magic Style B:", 67),  StyleList(M::IDC_MAGIC_STYLE_B, 67, 119),
    TableLabel("Reserved1:", 82),      TableBox(M::IDC_RESERVED1, 82),
    TableLabel("Reserved2:", 97),      TableBox(M::IDC_RESERVED2, 97),
    TableLabel("Reserved3:", 112),     TableBox(M::IDC_RESERVED3, 112),
    TableLabel("Reserved4:", 127),     TableBox(M::IDC_RESERVED4, 127),
    TableLabel("Reserved5:", 143),     TableBox(M::IDC_RESERVED5, 143),
};

const PageTemplate kTemplate{139, "Magic", 342, 193, "System", 10, kControls};

// The style fields are chosen from lists, so they go through ListPosition, while the other rows
// are plain number boxes.
const Field<E> kRows[] = {
    {M::IDC_RESERVED1, &E::reserved1},
    {M::IDC_RESERVED2, &E::reserved2},
    {M::IDC_RESERVED3, &E::reserved3},
    {M::IDC_RESERVED4, &E::reserved4},
    {M::IDC_RESERVED5, &E::reserved5},
    {M::IDC_MANA, &E::mana},
    {M::IDC_MEMORIZE_DELAY, &E::memorizeDelay},
    {M::IDC_MAGIC_STYLE_A, &E::magicStyleA, ListPosition().ReadingBoxesFirst()},
    {M::IDC_MAGIC_STYLE_B, &E::magicStyleB, ListPosition().ReadingBoxesFirst()},
};

// The span is a view of the table's own entries, so edits reach the table without copying back.
const MuaTablePageLayout<E> kLayout{kTemplate, M::IDC_MAGIC_ID, &MuaTable::magicCount,
                                    [](MuaTable& t) { return std::span<E>(t.magicEntries); },
                                    kRows};

}  // namespace

const MuaTablePageLayout<MagicEntry>& CMagicPro::Layout() {
    return kLayout;
}

CMagicPro::CMagicPro(UserPrompts& prompts, QWidget* parent)
    : CMuaTablePro(kLayout, prompts, parent) {}

}  // namespace vud
