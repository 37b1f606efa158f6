#pragma once
// The Object Type page: one object-type record per character, chosen in the "Select Object:"
// list: its attribute bits, its own size class, and its "Land %", "Air %" and "Build %" values.

#include <array>

#include "pages/MuaTablePro.h"

namespace vud {

class CObjectTypeData : public CMuaTablePro<ObjectTypeRecord> {
public:
    enum ControlIds {
        IDC_SELECT_OBJECT = 1112,
        IDC_ATTRIBUTE = 1113,
        IDC_SIZE_CLASS = 1117,  // the first of seven radio buttons, 1117 (SS) to 1123 (H)
        IDC_BUILD_PERCENT = 1005,
    };
    // The "Land %" and "Air %" boxes in size class order, SS to H.
    static constexpr std::array<int, kSizeClassCount> kLandIds = {1003, 1013, 1014, 1015,
                                                                  1016, 1017, 1025};
    static constexpr std::array<int, kSizeClassCount> kAirIds = {1019, 1020, 1021, 1022,
                                                                 1023, 1024, 1026};

    CObjectTypeData(UserPrompts& prompts, QWidget* parent);
    // The page's layout, known before any page is made.
    static const MuaTablePageLayout<ObjectTypeRecord>& Layout();

    // Run once when the page is created.
    void OnInitDialog();
};

}  // namespace vud
