#pragma once
// The main window's pages in tab order: their indices in the window's page list.

namespace vud {

enum PageIndex : int {
    kCommonPage,
    kGradePage,
    kLevelPage,
    kMagicPage,
    kUpgradePage,
    kAbilityPage,
    kObjectTypePage,
    kButtonPage,
};

}  // namespace vud
