#pragma once
// The Magic page: one magic entry at a time, chosen in the "Magic ID:" list.

#include "pages/MuaTablePro.h"

namespace vud {

class CMagicPro : public CMuaTablePro<MagicEntry> {
public:
    enum ControlIds {
        IDC_MAGIC_ID = 1002,
        IDC_MEMORIZE_DELAY = 1003,
        IDC_MANA = 1005,
        IDC_MAGIC_STYLE_A = 1016,
        IDC_MAGIC_STYLE_B = 1018,
        IDC_RESERVED1 = 1007,
        IDC_RESERVED2 = 1011,
        IDC_RESERVED3 = 1012,
        IDC_RESERVED4 = 1013,
        IDC_RESERVED5 = 1014,
    };

    CMagicPro(UserPrompts& prompts, QWidget* parent);
    // The page's layout, known before any page is made.
    static const MuaTablePageLayout<MagicEntry>& Layout();
};

}  // namespace vud
