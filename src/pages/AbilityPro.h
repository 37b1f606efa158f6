#pragma once
// The Ability page: one ability entry at a time, chosen in the "Ability ID:" list; the fields of
// the Magic page over the ability table.

#include "pages/MuaTablePro.h"

namespace vud {

class CAbilityPro : public CMuaTablePro<AbilityEntry> {
public:
    enum ControlIds {
        IDC_ABILITY_ID = 1105,
        IDC_MEMORIZE_DELAY = 1114,
        IDC_MANA = 1104,
        IDC_MAGIC_STYLE_A = 1115,
        IDC_MAGIC_STYLE_B = 1116,
        IDC_RESERVED1 = 1106,
        IDC_RESERVED2 = 1107,
        IDC_RESERVED3 = 1108,
        IDC_RESERVED4 = 1109,
        IDC_RESERVED5 = 1110,
    };

    CAbilityPro(UserPrompts& prompts, QWidget* parent);
    // The page's layout, known before any page is made.
    static const MuaTablePageLayout<AbilityEntry>& Layout();
};

}  // namespace vud
