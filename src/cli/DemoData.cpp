// `vudcli demo DIR`: a sample working directory of the project's own making.

#include "cli/DemoData.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/Cli.h"
#include "core/GameNames.h"
#include "data/CharacterRecord.h"
#include "data/Cp949.h"
#include "data/FileFormat.h"
#include "data/FileIo.h"
#include "data/MenuFile.h"
#include "data/MuaFile.h"
#include "data/SpriteFile.h"
#include "data/UnitFile.h"

namespace vud::cli {
namespace {

// A small deterministic generator, so that every run writes the same files.
class Dice {
public:
    // The multiplication spreads neighbouring seeds apart, so records seeded with i and i + 1 do
    // not start from nearly equal states. Unsigned overflow wraps, which keeps the sequence the
    // same on every platform.
    explicit Dice(std::uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
    // Needs hi >= lo, as hi == lo - 1 would divide by zero. The low 8 bits are dropped because
    // they repeat after short periods in this kind of generator. Every call advances the state, so
    // adding, removing or reordering a roll changes all later values drawn from the same Dice.
    int Roll(int lo, int hi) {  // lo..hi inclusive
        state_ = state_ * 1664525u + 1013904223u;
        return lo + static_cast<int>((state_ >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
    }

private:
    std::uint32_t state_;
};

// N comes from the array itself, so a pointer does not compile here. Zeroing the whole field first
// leaves no bytes of an earlier, longer text behind the new one.
template <std::size_t N>
void SetText(char (&field)[N], std::string_view text) {
    std::memset(field, 0, N);
    SetFieldFromUtf8(field, text);
}

struct KoreanName {
    const char* word;
    const char* name;
};
// Korean names for the units whose ID name contains the word.
constexpr KoreanName kKoreanNames[] = {
    {"PEASANT", "농부"},       {"FOOTMAN", "보병"},  {"ARCHER", "궁수"},
    {"KNIGHT", "기사"},        {"PRIEST", "사제"},   {"WIZARD", "마법사"},
    {"CATAPULT", "투석기"},    {"CAVALRY", "기병"},  {"PALADIN", "성기사"},
    {"IMP", "임프"},           {"GOBLIN", "고블린"}, {"TROLL", "트롤"},
    {"OGRE", "오우거"},        {"SHAMAN", "주술사"}, {"NECROMANCER", "강령술사"},
    {"TOWN_HALL", "마을회관"}, {"CASTLE", "성"},     {"FARM", "농장"},
    {"BARRACKS", "병영"},      {"CHURCH", "교회"},   {"GOLD", "금광"},
    {"STEEL", "철광"},         {"MANA", "마나샘"},   {"SHEEP", "양"},
    {"PIG", "돼지"},           {"SKELETON", "해골"}, {"ZOMBIE", "좀비"},
    {"DRAGON", "용"},          {"ALDRIC", "알드릭"}, {"SERENA", "세레나"},
};

// Matched as substrings anywhere in the ID name, so a word also hits inside a longer one: "WORKS"
// is found in "WORKSHOP" too.
constexpr const char* kBuildingWords[] = {
    "HALL",       "KEEP",       "CASTLE", "FARM",     "BARRACKS", "RANGE",  "STABLE",
    "BLACKSMITH", "CHURCH",     "TOWER",  "WORKSHOP", "AVIARY",   "MARKET", "WALL",
    "FORTRESS",   "STRONGHOLD", "CAMP",   "YARD",     "DEN",      "FORGE",  "ALTAR",
    "TEMPLE",     "WORKS",      "ROOST",  "SPIRE",    "PALISADE", "BEACON", "PORTAL",
};

bool Contains(std::string_view s, std::string_view word) {
    return s.find(word) != std::string_view::npos;
}

// Buildings by the words of their ID names; the role-playing characters are all units.
bool IsBuilding(std::string_view idName) {
    return !Contains(idName, "_RPG_") &&
           std::any_of(std::begin(kBuildingWords), std::end(kBuildingWords),
                       [&](const char* w) { return Contains(idName, w); });
}

struct ButtonPlan {
    const char* info;
    char hotkey;  // 0: none
    int command;
};

// A button's position is its ID, and MakeMenu derives operands from positions: command 10 starts
// at row 9, command 12 at row 28 and command 13 at row 34. Inserting or moving a row shifts those
// operands and the buttons that MakeUnit picks by number, so the formulas must change with it.
constexpr ButtonPlan kButtons[] = {
    {"이동 (Move)", 'M', 1},        {"정지 (Stop)", 'S', 2},          {"공격 (Attack)", 'A', 3},
    {"순찰 (Patrol)", 'P', 4},      {"위치 고수 (Hold)", 'H', 5},     {"건설 (Build)", 'B', 6},
    {"수리 (Repair)", 'R', 7},      {"채집 (Harvest)", 'G', 8},       {"취소 (Cancel)", 0, 9},
    {"농부 훈련", 'P', 10},         {"보병 훈련", 'F', 10},           {"궁수 훈련", 'A', 10},
    {"기사 훈련", 'K', 10},         {"사제 훈련", 'P', 10},           {"마법사 훈련", 'W', 10},
    {"투석기 제작", 'C', 10},       {"임프 소환", 'I', 10},           {"오크 전사 훈련", 'O', 10},
    {"트롤 훈련", 'T', 10},         {"주술사 훈련", 'S', 10},         {"마을회관 건설", 'H', 11},
    {"농장 건설", 'F', 11},         {"병영 건설", 'B', 11},           {"대장간 건설", 'S', 11},
    {"교회 건설", 'C', 11},         {"마법탑 건설", 'M', 11},         {"감시탑 건설", 'T', 11},
    {"성벽 건설", 'W', 11},         {"무기 강화 1", 'W', 12},         {"무기 강화 2", 'W', 12},
    {"갑옷 강화 1", 'A', 12},       {"갑옷 강화 2", 'A', 12},         {"화살 강화", 'R', 12},
    {"방패 강화", 'D', 12},         {"신속 (Haste)", 'H', 13},        {"둔화 (Slow)", 'L', 13},
    {"치유 (Heal)", 'E', 13},       {"화염구 (Fireball)", 'F', 13},   {"번개 (Lightning)", 'L', 13},
    {"눈보라 (Blizzard)", 'B', 13}, {"투명 (Invisibility)", 'I', 13}, {"축복 (Bless)", 'B', 13},
    {"저주 (Curse)", 'C', 13},      {"은신 (Stealth)", 'S', 14},      {"돌격 (Charge)", 'C', 14},
    {"Unload all", 'U', 15},        {"Rally point", 'Y', 16},         {"Self destruct", 0, 17},
};
constexpr int kButtonCount = static_cast<int>(std::size(kButtons));

// A list's entry: the planned button, or the first after it whose hot key the list does not use
// yet, so that no two buttons of one list share a hot key.
int WithOwnHotkey(int planned, const std::int32_t* list, int used, int buttonCount) {
    for (int step = 0; step < buttonCount; ++step) {
        const int b = (planned + step) % buttonCount;
        // A key of 0 clashes with nothing, and a button does not clash with itself, so one button
        // can appear twice in a list.
        const char key = kButtons[b].hotkey;
        bool clash = false;
        for (int k = 0; k < used && !clash; ++k)
            clash = key != 0 && list[k] != b && kButtons[list[k]].hotkey == key;
        if (!clash) return b;
    }
    return planned;
}

// Fills one record from its ID name and from dice seeded by its ID, so a unit's figures do not
// depend on which units were made before it. The reset at the top lets the caller reuse one block.
// Both counts are divisors and must be above zero, and id must index the name and file tables.
// Rolls made only for some kinds of unit shift every later roll of that record.
void MakeUnit(int id, int buttonCount, int iconCount, CharacterRecord& r) {
    InitCharacterRecord(r);
    Dice dice(static_cast<std::uint32_t>(id) + 1);
    const std::string_view idName = kCharacterIdNames[id];
    r.characterId = id;

    // "ID_HUMAN_TOWN_HALL" -> nation Human, name "TOWN_HALL".
    std::string_view name = idName.substr(idName.starts_with("ID_") ? 3 : 0);
    static const std::pair<const char*, int> prefixes[] = {
        {"HUMAN_", NationHuman},       {"DEVIL_", NationDevil}, {"NEUTRAL_", NationNeutral},
        {"HERO_", NationHero},         {"RPG_", NationMisc},    {"SPECIAL_", NationMisc},
        {"RESOURCE_", NationResource},
    };
    // Kept when no prefix matches; the name then stays whole. At most one prefix is removed,
    // because the loop stops at its first match.
    r.nation = NationMisc;
    for (const auto& [prefix, nation] : prefixes)
        if (name.starts_with(prefix)) {
            r.nation = nation;
            name.remove_prefix(std::strlen(prefix));
            break;
        }
    SetText(r.characterName, name.substr(0, 31));
    // The first matching row wins, so where a name contains two of the words, table order decides.
    // Without a match the field keeps its reset value.
    for (const KoreanName& k : kKoreanNames)
        if (Contains(name, k.word)) {
            SetText(r.charHanName, k.name);
            break;
        }

    // Tests the full ID name, not the shortened one: the loop above may have removed "RPG_", and
    // IsBuilding needs "_RPG_" to keep those characters from counting as buildings.
    const bool building = IsBuilding(idName);
    const bool flying = Contains(name, "GRIFFIN") || Contains(name, "AIRSHIP") ||
                        Contains(name, "WYVERN") || Contains(name, "GARGOYLE") ||
                        Contains(name, "BAT") || Contains(name, "HARPY") ||
                        Contains(name, "DRAGON") || Contains(name, "FLYING");
    const bool caster = Contains(name, "PRIEST") || Contains(name, "WIZARD") ||
                        Contains(name, "SHAMAN") || Contains(name, "NECROMANCER") ||
                        Contains(name, "SAGE") || Contains(name, "LICH") || r.nation == NationHero;
    r.objectStyle = building ? 1 : 0;
    r.objectStyleLayer = flying && !building ? 1 : 0;
    // The grades below depend on this value: style 3, given to buildings other than towers, has a
    // base attack of 0, and only styles 1 and 2 get an attack against flyers.
    r.attackStyle = building ? (Contains(name, "TOWER") ? 2 : 3) : flying ? 2 : dice.Roll(0, 2);
    r.useManaFlag = caster ? 1 : 0;
    r.powerGage = caster ? 100 : 0;
    r.powerGageDelta = caster ? dice.Roll(1, 5) : 0;
    r.load = building ? 0 : dice.Roll(1, 4);
    r.farmNum = building ? (Contains(name, "FARM") ? -8 : 0) : dice.Roll(1, 3);
    for (int i = 0; i < 16; ++i) r.reserved[i] = i == 0 ? id : 0;

    r.numberOfGrade = building ? dice.Roll(1, 3) : r.nation == NationHero ? 5 : dice.Roll(1, 4);
    // Gives buildings 400 to 1500 in steps of 50 and units 40 to 400 in steps of 10. Both are
    // multiples of 10, which keeps the per-grade scaling below exact.
    const int baseHp = building ? dice.Roll(8, 30) * 50 : dice.Roll(4, 40) * 10;
    for (int g = 0; g < r.numberOfGrade; ++g) {
        GradeRecord& gr = r.grades[g];
        const std::string fileName = UnitFileTable[id];
        // A file name without a dot is kept whole, since find then returns npos. For a stem of
        // "A", the first grade's image is "Sprite/A.spr" and the second's "Sprite/A_2.spr".
        const std::string stem = fileName.substr(0, fileName.find('.'));
        SetText(gr.imageFile, "Sprite/" + stem + (g ? "_" + std::to_string(g + 1) : "") + ".spr");
        SetText(gr.gradeTitle, g == 0 ? std::string("기본") : std::to_string(g + 1) + "단계");
        // The remainder keeps both faces within the icons being written. Unit 5 at g = 2 takes 17
        // and 18 before wrapping, so each small face equals the next grade's big face.
        gr.charBigFace = (id * 3 + g) % iconCount;
        gr.charSmallFace = (id * 3 + g + 1) % iconCount;
        gr.castGold = dice.Roll(2, 30) * 25 * (g + 1);
        gr.castSteel = building ? dice.Roll(0, 20) * 25 : dice.Roll(0, 8) * 10;
        gr.castMana = caster ? dice.Roll(1, 10) * 10 : 0;
        gr.castTime = dice.Roll(10, 60) * 10;
        gr.aiType = dice.Roll(0, 6);
        // Each grade adds 30% of the base. Multiplying before dividing keeps integer precision: a
        // base of 370 gives 370, 481 and 592 for the first three grades.
        gr.hitPoint = baseHp * (10 + 3 * g) / 10;
        gr.visiblePoint = dice.Roll(4, 12);
        gr.moveSpeed = building ? 0 : dice.Roll(3, 12);
        const int attack = building && r.attackStyle == 3 ? 0 : dice.Roll(3, 25) + 2 * g;
        gr.groundAttackPoint[0] = attack;
        gr.groundAttackPoint[1] = attack + dice.Roll(0, 6);
        gr.groundAttackPoint[2] = dice.Roll(0, 3);
        // Any attack other than style 3's is at least 3, so a zero here means no attack on flyers;
        // the second value and the range below test it that way.
        gr.flyAttackPoint[0] = r.attackStyle >= 1 && r.attackStyle <= 2 ? attack : 0;
        gr.flyAttackPoint[1] = gr.flyAttackPoint[0] ? attack + dice.Roll(0, 4) : 0;
        gr.firstGroundAttackDelay = dice.Roll(0, 10);
        gr.firstFlyAttackDelay = dice.Roll(0, 10);
        gr.groundAttackDelay = dice.Roll(8, 30);
        gr.flyAttackDelay = dice.Roll(8, 30);
        gr.groundAttackRange =
            Contains(name, "ARCHER") || Contains(name, "TOWER") ? dice.Roll(4, 8) : 1;
        gr.flyAttackRange = gr.flyAttackPoint[0] ? dice.Roll(3, 7) : 0;
        for (int k = 0; k < 4; ++k) gr.armorClass[k] = k == 0 ? dice.Roll(0, 8) + g : k;
        gr.defencePoint = dice.Roll(0, 5);
        gr.defenceTime = dice.Roll(0, 20);
        gr.damageRecharge = dice.Roll(0, 3);
        gr.manaPoint = caster ? dice.Roll(10, 30) * 10 : 0;
        gr.manaRecharge = caster ? dice.Roll(1, 4) : 0;
        // Cycles through five offsets from -2 to +2. A moveSpeed of 3 gives 1, 2, 3, 4, 5 and
        // repeats; as 3 is the lowest roll, a unit's speed never falls below 1.
        for (int k = 0; k < 30; ++k) gr.speed[k] = building ? 0 : gr.moveSpeed + (k % 5) - 2;
        gr.checkGroundAttackRange = gr.groundAttackRange + 2;
        gr.createBaseManaPercent = caster ? 50 : 0;
    }

    r.numberOfLevel = building ? 1 : r.nation == NationHero ? 10 : dice.Roll(1, 6);
    for (int l = 0; l < r.numberOfLevel; ++l) {
        LevelRecord& lv = r.levels[l];
        // Grows with each level: 200, 600, 1200, up to 11000 for a hero's tenth.
        lv.nextExp = 100 * (l + 1) * (l + 2);
        lv.addHp = dice.Roll(5, 40);
        lv.addMp = caster ? dice.Roll(5, 20) : 0;
        lv.addAttackPoint = dice.Roll(0, 4);
        lv.addArmor = dice.Roll(0, 2);
    }

    r.commandCount = building ? dice.Roll(2, 6) : dice.Roll(4, 9);
    // Passes i as the used count, so only entries already written are compared. A unit's first
    // four stay buttons 0 to 3, whose keys M, S, A and P differ. Building 10 plans 22, 25, 28 and
    // so on; unit 10 continues after the first four with (20 + 20) % 48 = 40.
    for (int i = 0; i < r.commandCount; ++i)
        r.commandButtonIndex[i] =
            WithOwnHotkey(building ? (12 + id + i * 3) % buttonCount
                                   : (i < 4 ? i : (id * 2 + i * 5) % buttonCount),
                          r.commandButtonIndex, i, buttonCount);
    r.subMenuCount = building || Contains(name, "PEASANT") ? dice.Roll(2, 5) : dice.Roll(0, 1);
    // Hot keys are checked within this list alone, so a submenu button may share a key with one in
    // the command list.
    for (int i = 0; i < r.subMenuCount; ++i)
        r.subMenuButtonIndex[i] =
            WithOwnHotkey((20 + id + i * 2) % buttonCount, r.subMenuButtonIndex, i, buttonCount);
}

// Builds one table entry per planned button. iconCount must be above zero, and the table must have
// room for kButtonCount entries.
void MakeMenu(int iconCount, MenuTable& t) {
    InitMenuTable(t);
    t.buttonCount = kButtonCount;
    t.reserved[0] = 2;
    for (int i = 0; i < kButtonCount; ++i) {
        MenuButton& b = t.buttons[i];
        const ButtonPlan& p = kButtons[i];
        // Each entry gets its own dice, so changing one button's rolls leaves the others alone.
        // Menu, magic, upgrade, ability and object type seeds start 1000 apart, which keeps them
        // distinct while each list stays under 1000 entries.
        Dice dice(static_cast<std::uint32_t>(1000 + i));
        b.buttonIndexId = i;
        b.imageIndex = (i * 5 + 2) % iconCount;
        b.command = p.command;
        // Turns the row into a number within its command's group: rows 9 to 19 give 0 to 10, rows
        // 28 to 33 give 0 to 5, and rows 34 to 42 give 81 to 89. Other commands get 0.
        b.operand = p.command == 10   ? i - 9
                    : p.command == 12 ? i - 28
                    : p.command == 13 ? 81 + i - 34
                                      : 0;
        // Stores the letter's place in the alphabet, so 'M' becomes 12 and 'A' becomes 0. No hot
        // key therefore has to be -1, as 0 is taken.
        b.cmdHotkey = p.hotkey ? p.hotkey - 'A' : -1;
        SetText(b.cmdInfo, p.info);
        if (p.command >= 12 && p.command <= 14)
            SetText(b.needUpgrade, i % 3 == 0 ? "ID_UPGRADE_HUMAN_WIZARD_APPRENTICE" : "");
        if (i % 4 == 1) SetText(b.cmdKanInfo, std::string("kan ") + std::to_string(i));
        const bool costs = p.command >= 10 && p.command <= 13;
        b.gold = costs ? dice.Roll(2, 20) * 25 : 0;
        b.tree = costs ? dice.Roll(0, 10) * 25 : 0;
        b.stone = costs ? dice.Roll(0, 6) * 25 : 0;
        b.manaPoint = p.command == 13 ? dice.Roll(2, 15) * 5 : 0;
        if (p.command >= 10 && p.command <= 13) {
            b.condition1 = dice.Roll(1, 40);
            b.compareOp1 = CompareGreaterEqual;
            b.value1 = 1;
        }
        // Commands 12 and 13 add a second condition to the first. Row parity varies the operators:
        // row 28 is joined with And and compares Less, row 29 with Or and compares Equal.
        if (p.command == 12 || p.command == 13) {
            b.joinOp1 = i % 2 ? JoinOr : JoinAnd;
            b.condition2 = dice.Roll(1, 40);
            b.compareOp2 = i % 2 ? CompareEqual : CompareLess;
            b.value2 = dice.Roll(0, 3);
        }
        if (p.command == 12) {
            b.upgradeDelayTime = dice.Roll(30, 120) * 10;
            b.upgradeCost = dice.Roll(4, 20) * 25;
        }
        b.reserved2[0] = i % 7 == 0 ? 1 : 0;
    }
}

// Takes the entry counts from the name tables, so the lists grow with them; the fixed arrays in
// MuaTable must have room for that many. Object type records are indexed by character ID, like the
// unit files.
void MakeMua(MuaTable& t) {
    InitMuaTable(t);
    t.magicCount = kMagicNameCount;
    t.upgradeCount = kUpgradeNameCount;
    t.abilityCount = kAbilityNameCount;
    t.objectTypeCount = kCharacterIdCount;
    for (int i = 0; i < t.magicCount; ++i) {
        Dice dice(static_cast<std::uint32_t>(2000 + i));
        MagicEntry& m = t.magicEntries[i];
        // Magic and ability IDs start at their own first number, while upgrade IDs start at 0; the
        // array index is not the ID here.
        m.magicId = kFirstMagicId + i;
        m.memorizeDelay = dice.Roll(1, 30) * 10;
        m.mana = dice.Roll(2, 30) * 5;
        m.magicStyleA = dice.Roll(0, 9);
        m.magicStyleB = dice.Roll(0, 9);
        m.reserved1 = dice.Roll(0, 3);
    }
    for (int i = 0; i < t.upgradeCount; ++i) {
        Dice dice(static_cast<std::uint32_t>(3000 + i));
        UpgradeEntry& u = t.upgradeEntries[i];
        u.upgradeId = i;
        u.castSteel = dice.Roll(0, 12) * 25;
        u.castGold = dice.Roll(2, 24) * 25;
        // Only upgrades numbered from kFirstMagicId on cost mana. The roll is skipped for the
        // others, but as each entry has its own dice, this affects just the speed rolled next.
        u.castMana = i >= kFirstMagicId ? dice.Roll(2, 20) * 10 : 0;
        u.upgradeSpeed = dice.Roll(30, 150) * 10;
    }
    for (int i = 0; i < t.abilityCount; ++i) {
        Dice dice(static_cast<std::uint32_t>(4000 + i));
        AbilityEntry& a = t.abilityEntries[i];
        a.abilityId = kFirstAbilityId + i;
        a.memorizeDelay = dice.Roll(0, 20) * 10;
        a.mana = dice.Roll(0, 10) * 5;
        a.magicStyleA = dice.Roll(0, 9);
        a.magicStyleB = dice.Roll(0, 9);
    }
    for (int i = 0; i < t.objectTypeCount; ++i) {
        Dice dice(static_cast<std::uint32_t>(5000 + i));
        ObjectTypeRecord& o = t.objectTypeRecords[i];
        const std::string_view name = kCharacterIdNames[i];
        const bool building = IsBuilding(name);
        std::uint32_t bits = building ? OBJ_TYPE_BUILDING : OBJ_TYPE_UNIT | OBJ_TYPE_MOBILE;
        // These tests are independent, so a name holding several of the words collects several
        // bits.
        if (Contains(name, "HUMAN")) bits |= OBJ_TYPE_HUMAN;
        if (Contains(name, "DEVIL")) bits |= OBJ_TYPE_DEVIL;
        if (Contains(name, "NEUTRAL")) bits |= OBJ_TYPE_NEUTRAL;
        if (Contains(name, "HERO")) bits |= OBJ_TYPE_HERO;
        if (Contains(name, "SKELETON") || Contains(name, "ZOMBIE") || Contains(name, "LICH"))
            bits |= OBJ_TYPE_UNDEAD;
        // One roll picks a whole pair, so a unit gets either ground with land attack or air with
        // air attack. Buildings get neither and skip the roll.
        if (!building)
            bits |= dice.Roll(0, 1) ? OBJ_TYPE_GROUND | OBJ_TYPE_LAND_ATTACK
                                    : OBJ_TYPE_AIR | OBJ_TYPE_AIR_ATTACK;
        if (Contains(name, "ARCHER") || Contains(name, "TOWER")) bits |= OBJ_TYPE_RANGE;
        o.attribute = bits;
        o.sizeClass = static_cast<std::int16_t>(building ? dice.Roll(4, 6) : dice.Roll(0, 4));
        for (int k = 0; k < kSizeClassCount; ++k) {
            // Steps of 10 from 50 to 150 against land, and steps of 25 from 25 to 125 against air.
            o.landPercent[k] = static_cast<std::int16_t>(50 + 10 * dice.Roll(0, 10));
            o.airPercent[k] = static_cast<std::int16_t>(25 + 25 * dice.Roll(0, 4));
        }
        o.buildPercent = static_cast<std::int16_t>(building ? 100 : 50 + 10 * dice.Roll(0, 5));
    }
}

// The first unit, menu, magic or icon file in the folder, by extension in any letter case; nothing
// when there is none or the folder does not exist.
std::optional<std::filesystem::path> DataFileIn(const std::filesystem::path& dir) {
    std::error_code ec;
    // Using the error code forms keeps a missing or unreadable folder from throwing: the loop ends
    // and nothing is returned. Directory order is unspecified, so which of several data files
    // comes back can vary.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (FormatOfPath(it->path())) return it->path();
    }
    return std::nullopt;
}

}  // namespace

// Does all its refusals first and its writing last: arguments, existing data files, the editor's
// lock, then links. Once saving starts, a failure no longer stops the run; it is reported and
// decides the exit code at the end.
int RunDemoCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    constexpr char kUsage[] = "usage: vudcli demo [--force] DIR\n";
    const CommandArgs split = SplitCommandArgs(args, "--force");
    if (split.help) {
        out << kUsage;
        return kExitOk;
    }
    if (split.words.size() != 1) {
        err << kUsage;
        return kExitError;
    }
    const std::filesystem::path dir = split.words[0];
    std::error_code ec;
    if (!split.flag) {
        if (const auto used = DataFileIn(dir)) {
            PrintLine(err, dir.string() + ": already holds " + used->filename().string() +
                               "; give --force to write the demo over its files");
            return kExitError;
        }
    }
    // A folder an editor has open is not written into, unless forced.
    if (!MayWriteInto(dir, split.flag, err)) return kExitError;
    // Runs only after the checks above, so a refused call creates no folder. An existing folder is
    // not an error but makes the function return false, which is why ec is tested and not the
    // result.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        PrintLine(err, dir.string() + ": cannot create: " + ec.message());
        return kExitError;
    }
    // No file is written through a link out of the folder or to nothing: the demo is refused
    // before anything is written.
    std::vector<std::filesystem::path> paths = {dir / kSpriteFileName, dir / kMenuFileName,
                                                dir / kMuaFileName};
    // This list must name every file saved below; one left out would be written without the link
    // check. An ID with an empty file name has no unit file and is skipped, as in the writing
    // loop.
    for (int id = 0; id < kCharacterIdCount; ++id) {
        if (UnitFileTable[id][0] != '\0') paths.push_back(dir / UnitFileTable[id]);
    }
    // Collects instead of returning at once, so every offending path is reported in one run.
    bool linkOut = false;
    for (const auto& path : paths) {
        if (const auto link = LinkLeavingFolder(path, dir)) {
            PrintLine(err, path.string() + ": " + LinkOutText(*link));
            linkOut = true;
        }
    }
    if (linkOut) {
        err << "nothing was written\n";
        return kExitError;
    }
    bool failed = false;
    // Reports a failed save and lets the run go on, so the remaining files are still written and
    // each failure gets its own line.
    auto check = [&](const std::filesystem::path& path, const SaveResult& saved) {
        if (!saved) {
            PrintLine(err, path.string() + ": cannot save: " + saved.error);
            failed = true;
        }
    };

    // Icons come first because the menu and the units take their image numbers modulo this count.
    // It sums the frames of all groups in memory, so it holds even if saving the icon file fails.
    const std::vector<SpriteGroupImages> icons = MakeDemoIcons();
    int iconCount = 0;
    for (const auto& g : icons) iconCount += static_cast<int>(g.frames.size());
    check(dir / kSpriteFileName, SaveSpriteFile(dir / kSpriteFileName, icons));

    auto menu = std::make_unique<MenuTable>();
    MakeMenu(iconCount, *menu);
    check(dir / kMenuFileName, MenuFormat().WriteFile(dir / kMenuFileName, *menu));

    auto mua = std::make_unique<MuaTable>();
    MakeMua(*mua);
    check(dir / kMuaFileName, MuaFormat().WriteFile(dir / kMuaFileName, *mua));

    // One block serves all units; MakeUnit resets it each time, so nothing carries over from the
    // unit before.
    auto unit = std::make_unique<CharacterRecord>();
    int units = 0;
    for (int id = 0; id < kCharacterIdCount; ++id) {
        if (UnitFileTable[id][0] == '\0') continue;
        MakeUnit(id, kButtonCount, iconCount, *unit);
        const std::filesystem::path path = dir / UnitFileTable[id];
        check(path, UnitFormat().WriteFile(path, *unit));
        // Counts attempts, failed ones included. The total is printed only when no save failed, so
        // it then equals the files written.
        ++units;
    }
    if (failed) return kExitError;
    PrintLine(out, "wrote " + std::to_string(units) + " unit files, " + kMenuFileName + " (" +
                       std::to_string(kButtonCount) + " buttons), " + kMuaFileName + " and " +
                       kSpriteFileName + " (" + std::to_string(iconCount) + " icons) to " +
                       dir.string());
    return kExitOk;
}

}  // namespace vud::cli
