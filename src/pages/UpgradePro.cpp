/*
 * Describes the Upgrade page as constant tables for its base class CMuaTablePro. The template
 * wraps the control table with caption, size and font; the rows pair each edit box with a member
 * of UpgradeEntry; the layout ties both to the ID list and to the count and entries of a MuaTable.
 * The constructor and Layout() use the same layout object.
 */
#include "pages/UpgradePro.h"

#include "core/GameNames.h"

namespace vud {

namespace {

using U = CUpgradePro;
using E = UpgradeEntry;

const ControlTemplate kControls[] = {
    TableLabel("Upgrade ID:", 7),     TableList(U::IDC_UPGRADE_ID, 7, 161, 244, kUpgradeNames),
    TableLabel("Cast Steel:", 22),    TableBox(U::IDC_CAST_STEEL, 22),
    TableLabel("Cast Gold: ", 37),    TableBox(U::IDC_CAST_GOLD, 37),
    TableLabel("Cast Mana:", 51),     TableBox(U::IDC_CAST_MANA, 51),
    TableLabel("Upgrade Speed:", 66), TableBox(U::IDC_UPGRADE_SPEED, 66),
    TableLabel("Reserved1:", 81),     TableBox(U::IDC_RESERVED1, 81),
    TableLabel("Reserved2:", 96),     TableBox(U::IDC_RESERVED2, 96),
    TableLabel("Reserved3:", 111),    TableBox(U::IDC_RESERVED3, 111),
    TableLabel("Reserved4:", 126),    TableBox(U::IDC_RESERVED4, 126),
    TableLabel("Reserved5:", 142),    TableBox(U::IDC_RESERVED5, 142),
};

const PageTemplate kTemplate{140, "Upgrade", 349, 216, "System", 10, kControls};

// Each row names its control by ID, not by place, so mana can precede gold here although kControls
// has gold first.
const Field<E> kRows[] = {
    {U::IDC_CAST_STEEL, &E::castSteel}, {U::IDC_CAST_MANA, &E::castMana},
    {U::IDC_CAST_GOLD, &E::castGold},   {U::IDC_UPGRADE_SPEED, &E::upgradeSpeed},
    {U::IDC_RESERVED1, &E::reserved1},  {U::IDC_RESERVED2, &E::reserved2},
    {U::IDC_RESERVED3, &E::reserved3},  {U::IDC_RESERVED4, &E::reserved4},
    {U::IDC_RESERVED5, &E::reserved5},
};

const MuaTablePageLayout<E> kLayout{kTemplate, U::IDC_UPGRADE_ID, &MuaTable::upgradeCount,
                                    [](MuaTable& t) { return std::span<E>(t.upgradeEntries); },
                                    kRows};

}  // namespace

const MuaTablePageLayout<UpgradeEntry>& CUpgradePro::Layout() {
    return kLayout;
}

CUpgradePro::CUpgradePro(UserPrompts& prompts, QWidget* parent)
    : CMuaTablePro(kLayout, prompts, parent) {}

}  // namespace vud
