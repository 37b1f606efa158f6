/*
 * Builds a table of cases, each pairing a function that spoils values in a folder's files with the
 * exact lines expected afterwards. The edit helpers read a file with its own format class, change
 * the record in memory and write it back to the same path, so a case states only the fields it
 * changes. The icon count goes in when the table is built, because it shapes both planted values
 * and expected text; it has to come from the folder the cases will run on. Nothing undoes an edit,
 * and several cases change the same unit file, so each case needs a fresh copy of the folder.
 */
#pragma once
// Problems planted in a copy of the demo folder, with the lines `vudcli lint` prints for them:
// one table for lint and for the editor's problems list, which apply the same rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/GameNames.h"
#include "data/CharacterRecord.h"
#include "data/MenuFile.h"
#include "data/MuaFile.h"
#include "data/SpriteFile.h"
#include "data/UnitFile.h"

namespace vud::test {

// Returns void because ASSERT_TRUE leaves the function with a plain return. A failed read
// therefore skips the edit and the write and marks the test failed, but the caller carries on.
inline void EditUnit(const std::filesystem::path& file,
                     const std::function<void(CharacterRecord&)>& edit) {
    auto r = std::make_unique<CharacterRecord>();
    InitCharacterRecord(*r);
    // The report has to be clean before the edit, so that the lines found later come from the
    // planted values and not from a file that was already damaged.
    ASSERT_TRUE(UnitFormat().ReadFile(file, *r).report.clean()) << file;
    edit(*r);
    ASSERT_TRUE(UnitFormat().WriteFile(file, *r));
}

// Takes the folder, not a file as EditUnit does, since the menu file has one fixed name in it.
inline void EditMenu(const std::filesystem::path& dir,
                     const std::function<void(MenuTable&)>& edit) {
    auto t = std::make_unique<MenuTable>();
    InitMenuTable(*t);
    ASSERT_TRUE(MenuFormat().ReadFile(dir / kMenuFileName, *t).report.clean());
    edit(*t);
    ASSERT_TRUE(MenuFormat().WriteFile(dir / kMenuFileName, *t));
}

// Works like EditMenu, on the magic file: a failed read or write ends this function alone, so a
// case that edits several files still goes on to the next one.
inline void EditMua(const std::filesystem::path& dir, const std::function<void(MuaTable&)>& edit) {
    auto t = std::make_unique<MuaTable>();
    InitMuaTable(*t);
    ASSERT_TRUE(MuaFormat().ReadFile(dir / kMuaFileName, *t).report.clean());
    edit(*t);
    ASSERT_TRUE(MuaFormat().WriteFile(dir / kMuaFileName, *t));
}

// The icons of a folder's icon file.
inline int IconCountIn(const std::filesystem::path& dir) {
    SpriteGroupList icons;
    icons.LoadSpriteFile(dir / kSpriteFileName);
    return SpriteIconCount(icons.firstGroup);
}

using Lines = std::vector<std::string>;

// An empty list of lines is an expectation too: the planted values must give no finding.
struct PlantedProblem {
    const char* why;
    // Gets the folder instead of one file, so that a single case can change units, menu and magic
    // file together.
    std::function<void(const std::filesystem::path&)> plant;
    Lines lines;  // as `vudcli lint` prints them
};

// What the data rules find, planted in a demo folder whose icon file has `icons` icons. The
// demo's menu file has 48 buttons.
inline std::vector<PlantedProblem> PlantedDataProblems(int icons) {
    using Plant = std::function<void(const std::filesystem::path&)>;
    // Icons count from 0, so with 120 icons the last one is 119 and the messages read "0 to 119".
    const std::string lastIcon = std::to_string(icons - 1);
    // The returned function captures by value because it is called after this builder has
    // returned. For the name only the pointer is copied, so it must be a string literal or
    // something else that lives as long as the table.
    auto unit = [](const char* name, std::function<void(CharacterRecord&)> edit) -> Plant {
        return [=](const std::filesystem::path& dir) { EditUnit(dir / name, edit); };
    };
    auto menu = [](std::function<void(MenuTable&)> edit) -> Plant {
        return [=](const std::filesystem::path& dir) { EditMenu(dir, edit); };
    };
    auto mua = [](std::function<void(MuaTable&)> edit) -> Plant {
        return [=](const std::filesystem::path& dir) { EditMua(dir, edit); };
    };
    // The single-field range cases go one step outside the range, such as nation 6 for 0 to 5 or
    // compareOp1 -2 for -1 to 5, so a bound that is off by one shows.
    return {
        {"a unit file named for another unit",
         unit("H_Footman.vud", [](CharacterRecord& r) { r.characterId = 5; }),
         {std::string("H_Footman.vud: characterId: 5 (") + kCharacterIdNames[5] +
          "), but the unit file table gives this file to 1 (" + kCharacterIdNames[1] + ")"}},
        {"a big face past the last icon",
         unit("H_Knight.vud", [=](CharacterRecord& r) { r.grades[0].charBigFace = icons; }),
         {"H_Knight.vud: grades[0].charBigFace: " + std::to_string(icons) +
          " is not an icon of MenuIcon.ure (0 to " + lastIcon + ")"}},
        {"a negative small face",
         unit("D_Imp.vud", [](CharacterRecord& r) { r.grades[0].charSmallFace = -1; }),
         {"D_Imp.vud: grades[0].charSmallFace: -1 is not an icon of MenuIcon.ure (0 to " +
          lastIcon + ")"}},
        {"a button icon past the last icon",
         menu([](MenuTable& t) { t.buttons[4].imageIndex = 100000; }),
         {"QovButton.wbx: buttons[4].imageIndex: 100000 is not an icon of MenuIcon.ure (0 to " +
          lastIcon + ")"}},
        {"buttons of one list sharing a hot key (a repeated button and no hot key pass)",
         // The demo's buttons 4, 10 and 14 all have P, 16 and 25 C; 9 and 48 have none.
         unit("H_Peasant.vud",
              [](CharacterRecord& r) {
                  // The record stores indices from 0 while the messages count buttons from 1: 3,
                  // 8, 9, 3, 47, 13 are buttons 4, 9, 10, 4, 48 and 14. Button 4 is named once
                  // despite its two entries, and 9 and 48 drop out for want of a hot key.
                  r.commandCount = 6;
                  const std::int32_t commands[] = {3, 8, 9, 3, 47, 13};
                  std::copy(std::begin(commands), std::end(commands), r.commandButtonIndex);
                  // Indices 15, 47 and 24 are buttons 16, 48 and 25. This list gets a line of its
                  // own, apart from the command list's.
                  r.subMenuCount = 3;
                  const std::int32_t subMenus[] = {15, 47, 24};
                  std::copy(std::begin(subMenus), std::end(subMenus), r.subMenuButtonIndex);
              }),
         {"H_Peasant.vud: commandButtonIndex: buttons 4, 10 and 14 share hot key P",
          "H_Peasant.vud: subMenuButtonIndex: buttons 16 and 25 share hot key C"}},
        {"list entries naming no button (the last button is fine)",
         unit("H_Archer.vud",
              [](CharacterRecord& r) {
                  // The count must cover the planted entries. Index 47 is button 48, the last; 48
                  // is one past it; 0 is the first button. Only the middle entry gives a line.
                  r.commandCount = 3;
                  const std::int32_t commands[] = {47, 48, 0};
                  std::copy(std::begin(commands), std::end(commands), r.commandButtonIndex);
                  r.subMenuCount = 1;
                  // The other side of the range: one below the first index.
                  r.subMenuButtonIndex[0] = -1;
              }),
         {"H_Archer.vud: commandButtonIndex[1]: 48 names no button: QovButton.wbx has buttons 1 to "
          "48 (indices 0 to 47)",
          "H_Archer.vud: subMenuButtonIndex[0]: -1 names no button: QovButton.wbx has buttons 1 to "
          "48 (indices 0 to 47)"}},
        {"nation",
         unit("H_Archer.vud", [](CharacterRecord& r) { r.nation = 6; }),
         {"H_Archer.vud: nation: 6 is outside 0 to 5"}},
        {"objectStyle",
         unit("H_Archer.vud", [](CharacterRecord& r) { r.objectStyle = 2; }),
         {"H_Archer.vud: objectStyle: 2 is outside 0 to 1"}},
        {"objectStyleLayer",
         unit("H_Archer.vud", [](CharacterRecord& r) { r.objectStyleLayer = -1; }),
         {"H_Archer.vud: objectStyleLayer: -1 is outside 0 to 2"}},
        {"attackStyle",
         unit("H_Archer.vud", [](CharacterRecord& r) { r.attackStyle = 4; }),
         {"H_Archer.vud: attackStyle: 4 is outside 0 to 3"}},
        {"useManaFlag",
         unit("H_Archer.vud", [](CharacterRecord& r) { r.useManaFlag = 2; }),
         {"H_Archer.vud: useManaFlag: 2 is outside 0 to 1"}},
        {"counts of grades and levels the editor does not take",
         unit("H_Archer.vud",
              [](CharacterRecord& r) {
                  // Both counts sit just below their lower bound, and one unit must give a line
                  // for each.
                  r.numberOfGrade = 0;
                  r.numberOfLevel = 0;
              }),
         {"H_Archer.vud: numberOfGrade: 0 is outside 1 to 30",
          "H_Archer.vud: numberOfLevel: 0 is outside 1 to 30"}},
        {"magicStyleA of a magic",
         mua([](MuaTable& t) { t.magicEntries[3].magicStyleA = 10; }),
         {"QovMUA.jtp: magicEntries[3].magicStyleA: 10 is outside 0 to 9"}},
        {"magicStyleB of an ability",
         mua([](MuaTable& t) { t.abilityEntries[17].magicStyleB = -1; }),
         {"QovMUA.jtp: abilityEntries[17].magicStyleB: -1 is outside 0 to 9"}},
        {"sizeClass",
         mua([](MuaTable& t) { t.objectTypeRecords[7].sizeClass = 7; }),
         {"QovMUA.jtp: objectTypeRecords[7].sizeClass: 7 is outside 0 to 6"}},
        {"compareOp1",
         menu([](MenuTable& t) { t.buttons[4].compareOp1 = -2; }),
         {"QovButton.wbx: buttons[4].compareOp1: -2 is outside -1 to 5"}},
        {"compareOp4",
         menu([](MenuTable& t) { t.buttons[4].compareOp4 = 6; }),
         {"QovButton.wbx: buttons[4].compareOp4: 6 is outside -1 to 5"}},
        {"joinOp2",
         menu([](MenuTable& t) { t.buttons[4].joinOp2 = 2; }),
         {"QovButton.wbx: buttons[4].joinOp2: 2 is outside 0 to 1"}},
        {"cmdHotkey",
         menu([](MenuTable& t) { t.buttons[4].cmdHotkey = 26; }),
         {"QovButton.wbx: buttons[4].cmdHotkey: 26 is outside -1 to 25"}},
        {"the edges of every range are fine",
         [=](const std::filesystem::path& dir) {
             // These are the highest values still allowed, one below those that fail for nation,
             // objectStyle, attackStyle and useManaFlag. The two faces take the last and the first
             // icon.
             EditUnit(dir / "H_Archer.vud", [=](CharacterRecord& r) {
                 r.nation = 5;
                 r.objectStyle = 1;
                 r.objectStyleLayer = 2;
                 r.attackStyle = 3;
                 r.useManaFlag = 1;
                 r.grades[0].charBigFace = icons - 1;
                 r.grades[0].charSmallFace = 0;
             });
             // The upper bounds again: 9 passes where 10 fails for magicStyleA, and 6 passes where
             // 7 fails for sizeClass.
             EditMua(dir, [](MuaTable& t) {
                 t.magicEntries[0].magicStyleA = 9;
                 t.abilityEntries[0].magicStyleB = 9;
                 t.objectTypeRecords[0].sizeClass = 6;
             });
             EditMenu(dir, [=](MenuTable& t) {
                 t.buttons[0].imageIndex = icons - 1;
                 t.buttons[0].compareOp1 = 5;
                 t.buttons[0].joinOp1 = 1;
                 // One button takes the top of the hot key range and the next takes the bottom,
                 // -1, as a single field cannot hold both.
                 t.buttons[0].cmdHotkey = 25;
                 t.buttons[1].cmdHotkey = -1;
             });
         },
         {}},
        {"sorted by file name, then in the dump's key order",
         [](const std::filesystem::path& dir) {
             // The files are edited in the reverse of the expected order: the menu first though
             // its line comes last, D_Imp.vud last though its line comes first. The order of
             // writing thus cannot produce the right result by chance.
             EditMenu(dir, [](MenuTable& t) { t.buttons[2].cmdHotkey = 30; });
             EditUnit(dir / "H_Archer.vud", [](CharacterRecord& r) {
                 // The assignments are out of order on purpose as well: the face is set before
                 // useManaFlag and characterId, yet its line follows theirs.
                 r.grades[0].charSmallFace = -2;
                 r.useManaFlag = 3;
                 r.characterId = 0;
                 // A count of 1 makes entry 0 part of the list, so that its index 60, past the
                 // last index 47, is reported.
                 r.commandCount = 1;
                 r.commandButtonIndex[0] = 60;
             });
             EditUnit(dir / "D_Imp.vud", [](CharacterRecord& r) { r.nation = 7; });
         },
         {"D_Imp.vud: nation: 7 is outside 0 to 5",
          std::string("H_Archer.vud: characterId: 0 (") + kCharacterIdNames[0] +
              "), but the unit file table gives this file to 2 (" + kCharacterIdNames[2] + ")",
          "H_Archer.vud: useManaFlag: 3 is outside 0 to 1",
          "H_Archer.vud: grades[0].charSmallFace: -2 is not an icon of MenuIcon.ure (0 to " +
              lastIcon + ")",
          "H_Archer.vud: commandButtonIndex[0]: 60 names no button: QovButton.wbx has buttons 1 to "
          "48 (indices 0 to 47)",
          "QovButton.wbx: buttons[2].cmdHotkey: 30 is outside -1 to 25"}},
    };
}

}  // namespace vud::test
