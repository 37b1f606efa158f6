#pragma once
// The Grade page: the grades of the unit one at a time (image file, title, face icons, costs and
// combat values), with Back and Next, two selectors for the reserved and speed elements, and a
// face picker on the right whose pick sets both face icons of the grade.

#include "data/CharacterRecord.h"
#include "pages/Page.h"

namespace vud {

class CGradeSelFaceView;
struct SpriteGroup;

class CGradePro : public CPage {
public:
    enum ControlIds {
        IDC_IMAGE_FILE = 1056,
        IDC_IMAGE_FILE_BROWSE = 1004,
        IDC_GRADE_TITLE = 1067,
        IDC_CHAR_BIG_FACE = 1057,
        IDC_CHAR_SMALL_FACE = 1068,
        IDC_CAST_GOLD = 1058,
        IDC_CAST_STEEL = 1074,
        IDC_CAST_MANA = 1073,
        IDC_CAST_TIME = 1069,
        IDC_AI_TYPE = 1059,
        IDC_HIT_POINT = 1070,
        IDC_VISIBLE_POINT = 1060,
        IDC_MOVE_SPEED = 1071,
        IDC_GROUND_ATTACK_POINT0 = 1061,
        IDC_GROUND_ATTACK_POINT1 = 1078,
        IDC_GROUND_ATTACK_POINT2 = 1079,
        IDC_GROUND_ATTACK_POINT3 = 1080,
        IDC_FLY_ATTACK_POINT0 = 1006,
        IDC_FLY_ATTACK_POINT1 = 1010,
        IDC_FLY_ATTACK_POINT2 = 1011,
        IDC_FLY_ATTACK_POINT3 = 1012,
        IDC_FIRST_GROUND_ATTACK_DELAY = 1029,
        IDC_FIRST_FLY_ATTACK_DELAY = 1008,
        IDC_GROUND_ATTACK_DELAY = 1062,
        IDC_FLY_ATTACK_DELAY = 1009,
        IDC_GROUND_ATTACK_RANGE = 1030,
        IDC_FLY_ATTACK_RANGE = 1005,
        IDC_ARMOR_CLASS0 = 1063,
        IDC_ARMOR_CLASS1 = 1075,
        IDC_ARMOR_CLASS2 = 1076,
        IDC_ARMOR_CLASS3 = 1077,
        IDC_DEFENCE_POINT = 1031,
        IDC_DEFENCE_TIME = 1064,
        IDC_DAMAGE_RECHARGE = 1032,
        IDC_MANA_POINT = 1065,
        IDC_MANA_RECHARGE = 1033,
        IDC_RESERVED = 1034,
        IDC_RESERVED_POSITION = 1066,
        IDC_RESERVED_SPIN = 1044,
        IDC_SPEED = 1035,
        IDC_SPEED_POSITION = 1072,
        IDC_SPEED_SPIN = 1045,
        IDC_CHECK_GROUND_ATTACK_RANGE = 1003,
        IDC_CREATE_BASE_MANA_PERCENT = 1007,
        IDC_BACK = 1036,
        IDC_NEXT = 1037,
        IDC_GRADE_GROUP = 1091,
        IDC_PICKER_AREA = 1088,
    };

    CGradePro(UserPrompts& prompts, QWidget* parent);
    // The page's template, known before any page is made.
    static const PageTemplate& Template();

    void Bind(CharacterRecord* record);
    void ShowGrade();
    bool IsBound() const override { return record_ != nullptr; }
    void SetIconGroups(const SpriteGroupList& icons) override;

    int gradeIndex() const { return grades_.index(); }
    CGradeSelFaceView* facePicker() const { return facePicker_; }

protected:
    void ContentResized() override;

private:
    void OnImageFile();
    void OnPick(int iconIndex);
    void PlaceFacePicker();

    CharacterRecord* record_ = nullptr;
    const SpriteGroup* iconGroups_ = nullptr;
    CRecordNavigator grades_;  // 0-based, always a grade the record has room for
    CSpinSelector reserved_;   // reserved[0 .. 9]
    CSpinSelector speed_;      // speed[0 .. 29]
    CGradeSelFaceView* facePicker_;
};

}  // namespace vud
