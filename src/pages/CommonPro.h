#pragma once
// The Common page: the unit's common fields, and the character ID list that chooses which unit is
// edited (a new selection, or the mouse wheel over the page, switches units).

#include <array>
#include <cstdint>

#include "data/CharacterRecord.h"
#include "pages/Page.h"
#include "pages/WheelNotches.h"

namespace vud {

// The main window's side of a unit switch.
class UnitSwitcher {
public:
    virtual ~UnitSwitcher() = default;
    virtual void SwitchUnit(std::int32_t index) = 0;
};

class CCommonPro : public CPage {
public:
    enum ControlIds {
        IDC_CHARACTER_ID = 1045,
        IDC_CHARACTER_NAME = 1046,
        IDC_HAN_NAME = 1047,
        IDC_KAN_NAME = 1048,
        IDC_NATION = 1049,
        IDC_NUMBER_OF_GRADE = 1050,
        IDC_NUMBER_OF_LEVEL = 1051,
        IDC_OBJECT_STYLE = 1013,
        IDC_POWER_GAGE = 1052,
        IDC_POWER_GAGE_DELTA = 1053,
        IDC_OBJECT_STYLE_LAYER = 1054,
        IDC_ATTACK_STYLE = 1055,
        IDC_USE_MANA_FLAG = 1002,
        IDC_FARM_NUM = 1021,
        IDC_LOAD = 1022,
    };
    // The sixteen reserved boxes, reserved[0] to reserved[15]: the upper row left to right, then
    // the lower row.
    static constexpr std::array<int, 16> kReservedIds = {1003, 1005, 1006, 1007, 1008, 1009,
                                                         1010, 1011, 1004, 1012, 1014, 1015,
                                                         1016, 1017, 1018, 1019};

    CCommonPro(UserPrompts& prompts, QWidget* parent);
    // The page's template, known before any page is made.
    static const PageTemplate& Template();

    void Bind(CharacterRecord* record);
    void SetMainWindow(UnitSwitcher* mainWindow) { mainWindow_ = mainWindow; }
    bool IsBound() const override { return record_ != nullptr; }

protected:
    // The wheel over the page or any of its controls, except a list that has the focus (which
    // steps through its own entries), steps through the character IDs, one per notch.
    void wheelEvent(QWheelEvent* event) override;
    // The wheel steps through the units here, whatever the page's size.
    bool WheelScrollsPage() const override { return false; }

private:
    void OnCharacterIdStored();

    CharacterRecord* record_ = nullptr;
    UnitSwitcher* mainWindow_ = nullptr;
    WheelNotches wheelNotches_;
};

}  // namespace vud
