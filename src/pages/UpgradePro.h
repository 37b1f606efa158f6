#pragma once
// The Upgrade page: the research costs of one ID of the shared ID space at a time, chosen in the
// "Upgrade ID:" list.

#include "pages/MuaTablePro.h"

namespace vud {

class CUpgradePro : public CMuaTablePro<UpgradeEntry> {
public:
    enum ControlIds {
        IDC_UPGRADE_ID = 1111,
        IDC_CAST_STEEL = 1097,
        IDC_CAST_GOLD = 1098,
        IDC_CAST_MANA = 1006,
        IDC_UPGRADE_SPEED = 1003,
        IDC_RESERVED1 = 1099,
        IDC_RESERVED2 = 1100,
        IDC_RESERVED3 = 1101,
        IDC_RESERVED4 = 1102,
        IDC_RESERVED5 = 1103,
    };

    CUpgradePro(UserPrompts& prompts, QWidget* parent);
    // The page's layout, known before any page is made.
    static const MuaTablePageLayout<UpgradeEntry>& Layout();
};

}  // namespace vud
