#pragma once
// The Button page: the menu table's header and its command buttons one at a time (icon, command,
// hot key, texts, costs and four conditions), with Back, Next and "&Add Button", a face picker on
// the right whose pick sets the button's icon, and that icon drawn on the page.

#include <functional>

#include <QPoint>
#include <QRect>

#include "data/MenuTable.h"
#include "pages/Page.h"

namespace vud {

class CGradeSelFaceView;
class CIconView;
struct SpriteFrame;
struct SpriteGroup;

class CButtonPro : public CPage {
public:
    enum ControlIds {
        IDC_BUTTON_COUNT = 1007,
        IDC_HEADER_RESERVED0 = 1008,
        IDC_HEADER_RESERVED1 = 1009,
        IDC_HEADER_RESERVED2 = 1021,
        IDC_HEADER_RESERVED3 = 1014,
        IDC_ADD_BUTTON = 1036,
        IDC_BUTTON_GROUP = 1090,
        IDC_BUTTON_INDEX_ID = 1029,
        IDC_IMAGE_INDEX = 1003,
        IDC_COMMAND = 1004,
        IDC_OPERAND = 1005,
        IDC_CMD_HOTKEY = 1006,
        IDC_GOLD = 1030,
        IDC_TREE = 1031,
        IDC_STONE = 1032,
        IDC_CMD_INFO = 1023,
        IDC_NEED_UPGRADE = 1024,
        IDC_CMD_KAN_INFO = 1025,
        IDC_CONDITION1 = 1010,
        IDC_COMPARE_OP1 = 1016,
        IDC_VALUE1 = 1015,
        IDC_JOIN_OP1 = 1018,
        IDC_CONDITION2 = 1011,
        IDC_COMPARE_OP2 = 1038,
        IDC_VALUE2 = 1017,
        IDC_JOIN_OP2 = 1039,
        IDC_CONDITION3 = 1012,
        IDC_COMPARE_OP3 = 1040,
        IDC_VALUE3 = 1019,
        IDC_JOIN_OP3 = 1041,
        IDC_CONDITION4 = 1013,
        IDC_COMPARE_OP4 = 1042,
        IDC_VALUE4 = 1020,
        IDC_MANA_POINT = 1065,
        IDC_RESERVED0 = 1034,
        IDC_RESERVED1 = 1035,
        IDC_UPGRADE_DELAY_TIME = 1095,
        IDC_UPGRADE_COST = 1096,
        IDC_RESERVED2_0 = 1022,
        IDC_RESERVED2_1 = 1026,
        IDC_RESERVED2_2 = 1027,
        IDC_RESERVED2_3 = 1028,
        IDC_BACK = 1086,
        IDC_NEXT = 1087,
        IDC_PICKER_AREA = 1089,
        IDC_USED_BY = 1090,
    };
    // Where the current button's icon is drawn, in page pixels.
    static constexpr QPoint kIconPosition{50, 400};

    CButtonPro(UserPrompts& prompts, QWidget* parent);
    // The page's template, known before any page is made.
    static const PageTemplate& Template();

    void Bind(MenuTable* table);
    // The header and button `current` into the boxes and lists.
    void ShowButton();
    bool IsBound() const override { return table_ != nullptr; }
    void SetIconGroups(const SpriteGroupList& icons) override;
    // Finds the icon of the "Image Index:" value and has its area repainted with it.
    void DrawButtonIcon();

    int current() const { return buttons_.index(); }

    // The "Used by:" line under the fields: text gives, for a button, the units whose command or
    // sub-menu list names it (rich text, each unit a link whose target is its unit number);
    // open is called with the unit of a link clicked. The line is shown while the page is.
    void SetUsedBy(std::function<QString(int button)> text, std::function<void(int unit)> open);
    // Shows the current button's line again (the lists changed).
    void UpdateUsedBy();
    CGradeSelFaceView* facePicker() const { return facePicker_; }
    // The icon found by the last search, null before any was found.
    const SpriteFrame* shownFrame() const { return shownFrame_; }

protected:
    void ContentResized() override;
    void showEvent(QShowEvent* event) override;

private:
    void OnButtonCount();
    void OnAddButton();
    void OnPick(int iconIndex);
    // The first icon whose index is not below the "Image Index:" value becomes the shown one;
    // without one the last shown stays.
    void FindButtonIcon();

    MenuTable* table_ = nullptr;
    CRecordNavigator buttons_;  // 0-based, always a button in use
    CGradeSelFaceView* facePicker_;
    const SpriteGroup* iconGroups_ = nullptr;
    const SpriteGroup* shownGroup_ = nullptr;
    const SpriteFrame* shownFrame_ = nullptr;
    CIconView* iconView_;
    std::function<QString(int)> usedBy_;
};

}  // namespace vud
