#pragma once
// The Level page: the level table one level at a time with running totals of the bonuses, and
// the command and sub-menu lists one entry at a time.

#include <cstdint>

#include "data/CharacterRecord.h"
#include "pages/Page.h"

namespace vud {

class CLevelPro : public CPage {
public:
    enum ControlIds {
        IDC_LEVEL_GROUP = 1092,
        IDC_NEXT_EXP = 1003,
        IDC_ADD_HP = 1074,
        IDC_TOTAL_HP = 1005,
        IDC_ADD_MP = 1075,
        IDC_TOTAL_MP = 1006,
        IDC_ADD_ATTACK = 1061,
        IDC_TOTAL_ATTACK = 1007,
        IDC_ADD_ARMOR = 1126,
        IDC_TOTAL_ARMOR = 1008,
        IDC_BACK = 1082,
        IDC_NEXT = 1083,
        IDC_COMMAND_COUNT = 1076,
        IDC_COMMAND_RESERVED0 = 1077,
        IDC_COMMAND_RESERVED1 = 1015,
        IDC_COMMAND_ENTRY = 1079,
        IDC_COMMAND_POSITION = 1084,
        IDC_COMMAND_SPIN = 1044,
        IDC_SUBMENU_COUNT = 1080,
        IDC_SUBMENU_RESERVED0 = 1078,
        IDC_SUBMENU_RESERVED1 = 1016,
        IDC_SUBMENU_ENTRY = 1081,
        IDC_SUBMENU_POSITION = 1085,
        IDC_SUBMENU_SPIN = 1046,
    };

    CLevelPro(UserPrompts& prompts, QWidget* parent);
    // The page's template, known before any page is made.
    static const PageTemplate& Template();

    void Bind(CharacterRecord* record);
    void ShowCurrentLevel();
    bool IsBound() const override { return record_ != nullptr; }

    int currentLevel() const { return levels_.index(); }

private:
    std::int32_t Total(std::int32_t LevelRecord::*field) const;

    CharacterRecord* record_ = nullptr;
    CRecordNavigator levels_;  // 0-based, always a level the record has room for
    CSpinSelector commands_;   // 1-based, always within 1 .. 1000
    CSpinSelector subMenus_;
};

}  // namespace vud
