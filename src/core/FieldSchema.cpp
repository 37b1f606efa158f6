/*
 * Lays a hand-written list of labels, kinds and limits over the columns of each table, then
 * answers lookups by table, column name or byte offset. Specs holds the list, MakeFields merges it
 * with TableColumns, and TableFields keeps the merged vectors in a static that is filled on first
 * use and not changed afterwards. FieldNamed, FieldAt and FieldInBlock return pointers into those
 * vectors, so callers may keep them. FieldValueText and ParseFieldNumber turn values into text and
 * typed text into values by the same kind, names and first of a FieldInfo, and a typed number must
 * also pass the range test of FieldValueProblem.
 */
#include "core/FieldSchema.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <map>

#include "core/GameNames.h"
#include "data/MenuTable.h"
#include "data/MuaTable.h"

namespace vud {

namespace {

// What a field's page says of it, for the fields that are more than a number of their C type.
struct Spec {
    TableKind table;
    // Compared with TableColumn::field, not with its name, so one entry serves
    // "groundAttackPoint[0]" and "groundAttackPoint[1]" alike.
    const char* field;  // the field's name; every element of an array field alike
    const char* label;
    FieldKind kind = FieldKind::Number;
    std::span<const char* const> names = {};
    // The value that names[0] stands for; a list that starts at -1 needs it, the others keep 0.
    std::int32_t first = 0;
    // Replaces the range MakeFields would otherwise take from the column's type or from the length
    // of the list.
    std::optional<std::pair<std::int64_t, std::int64_t>> limits = {};
    bool count = false;
    bool identity = false;
};

// Sets no limits: MakeFields works out a choice's range from first and the number of names, so the
// range follows when a name is added to the list.
Spec Choice(TableKind table, const char* field, const char* label,
            std::span<const char* const> names, std::int32_t first = 0) {
    return {table, field, label, FieldKind::Choice, names, first};
}
// The kind stays Number; what sets a count apart is its own limits, narrower than its C type may
// allow, and the count flag.
Spec Count(TableKind table, const char* field, const char* label, std::int64_t lowest,
           std::int64_t highest) {
    Spec s{table, field, label};
    s.limits = {{lowest, highest}};
    s.count = true;
    return s;
}
Spec Text(TableKind table, const char* field, const char* label) {
    return {table, field, label, FieldKind::Text};
}

constexpr TableKind U = TableKind::Units, G = TableKind::Grades, L = TableKind::Levels,
                    B = TableKind::Buttons, M = TableKind::Magic, P = TableKind::Upgrades,
                    A = TableKind::Abilities, O = TableKind::ObjectTypes;

// Built once, on the first call. A Spec holds bare pointers to its strings, so whatever they point
// at has to live as long as this list: literals do, and the strings put together below are kept in
// statics for that reason.
const std::vector<Spec>& Specs() {
    static const std::vector<Spec> specs = [] {
        std::vector<Spec> s = {
            [] {
                // Choice has no parameter for the identity flag, so the entry is made in a small
                // function of its own and flagged before it joins the list.
                Spec id = Choice(U, "characterId", "Character ID:", kCharacterIdNames);
                id.identity = true;
                return id;
            }(),
            Text(U, "characterName", "Character Name:"),
            Text(U, "charHanName", "Char Han Name:"),
            Text(U, "charKanName", "Char Kan Name:"),
            Choice(U, "nation", "Nation:", kNationNames),
            Count(U, "numberOfGrade", "Number Of Grade:", 1, kMaxGrades),
            Count(U, "numberOfLevel", "Number Of Level:", 1, kMaxLevels),
            Choice(U, "objectStyle", "Object Style:", kObjectStyleNames),
            {U, "powerGage", "Power Gage:"},
            {U, "powerGageDelta", "Power Gage Delta:"},
            Choice(U, "objectStyleLayer", "Object Style:", kLayerNames),
            Choice(U, "attackStyle", "Attack Style:", kAttackStyleNames),
            Choice(U, "useManaFlag", "Use mana flag:", kBooleanNames),
            {U, "load", "Load:"},
            {U, "farmNum", "Farm Num:"},
            {U, "reserved", "Reserved:"},
            Count(U, "commandCount", "Command Count:", 0, kMaxListEntries),
            Count(U, "subMenuCount", "Sub Menu Count:", 0, kMaxListEntries),

            Text(G, "imageFile", "Image File:"),
            Text(G, "gradeTitle", "Grade Title:"),
            {G, "charBigFace", "Char Big Face:"},
            {G, "charSmallFace", "Char Small Face:"},
            {G, "castGold", "Cast Gold:"},
            {G, "castSteel", "Cast Steel:"},
            {G, "castMana", "Cast Mana:"},
            {G, "castTime", "Cast Time:"},
            {G, "aiType", "A.I Type"},
            {G, "hitPoint", "Hit Point:"},
            {G, "visiblePoint", "Visible Point:"},
            {G, "moveSpeed", "Move Speed::"},
            {G, "groundAttackPoint", "Ground Attack Point:"},
            {G, "flyAttackPoint", "Fly Attack Point:"},
            {G, "firstGroundAttackDelay", "First Ground Attack Delay:"},
            {G, "firstFlyAttackDelay", "First Fly Attack Delay:"},
            {G, "groundAttackDelay", "Ground Attack Delay:"},
            {G, "flyAttackDelay", "Fly Attack Delay:"},
            {G, "groundAttackRange", "Ground Attack Range:"},
            {G, "flyAttackRange", "Fly Attack Range:"},
            {G, "armorClass", "Armor Class:"},
            {G, "defencePoint", "Defence Point:"},
            {G, "defenceTime", "Defence Time:"},
            {G, "damageRecharge", "Damage Recharge:"},
            {G, "manaPoint", "Mana Point:"},
            {G, "manaRecharge", "Mana Recharge:"},
            {G, "reserved", "Reserved:"},
            {G, "speed", "Speed:"},
            {G, "checkGroundAttackRange", "Check Ground Attack Range:"},
            {G, "createBaseManaPercent", "Create base mana %:"},

            {L, "nextExp", "Next Exp:"},
            {L, "addHp", "Add HP:"},
            {L, "addMp", "Add MP:"},
            {L, "addAttackPoint", "Add Attack Point:"},
            {L, "addArmor", "Add Armor:"},

            {B, "buttonIndexId", "Button Index ID:"},
            {B, "imageIndex", "Image Index:"},
            {B, "command", "Command:"},
            {B, "operand", "Operand:"},
            {B, "cmdHotkey", "CMD Hotkey:", FieldKind::HotKey, {}, 0, {{-1, 25}}},
            Text(B, "cmdInfo", "CMD Info:"),
            Text(B, "needUpgrade", "Need Upgrade:"),
            Text(B, "cmdKanInfo", "CMD Kan Info:"),
            {B, "gold", "Gold:"},
            {B, "tree", "Tree:"},
            {B, "stone", "Stone:"},
            {B, "manaPoint", "Mana Point:"},
            {B, "reserved", "Reserved:"},
            {B, "upgradeDelayTime", "UpgradeDelayTime:"},
            {B, "upgradeCost", "UpgradeCost:"},
            {B, "reserved2", "Reserved:"},

            {M, "magicId", "Magic ID:"},
            {M, "memorizeDelay", "Memorize Delay:"},
            {M, "mana", "Mana: "},
            Choice(M, "magicStyleA", "Magic Style A:", kMagicStyleNames),
            Choice(M, "magicStyleB", "Magic Style B:", kMagicStyleNames),
            {P, "upgradeId", "Upgrade ID:"},
            {P, "castSteel", "Cast Steel:"},
            {P, "castGold", "Cast Gold: "},
            {P, "castMana", "Cast Mana:"},
            {P, "upgradeSpeed", "Upgrade Speed:"},
            {A, "abilityId", "Ability ID:"},
            {A, "memorizeDelay", "Memorize Delay:"},
            {A, "mana", "Mana:"},
            Choice(A, "magicStyleA", "Magic Style A:", kMagicStyleNames),
            Choice(A, "magicStyleB", "Magic Style B:", kMagicStyleNames),

            {O, "attribute", "Attribute:", FieldKind::Flags, kObjectTypeBitNames},
            Choice(O, "sizeClass", "Size Class:", kSizeClassNames),
            {O, "landPercent", "Land %:"},
            {O, "airPercent", "Air %:"},
            {O, "buildPercent", "Build %:"},
        };
        // The four conditions of a button, each named by its number.
        static const std::array<std::string, 16> kConditionLabels = [] {
            // Four slots for each condition, in the order condition, compare, value, operator: n =
            // 2 fills slots 8 to 11 with "Condition 3:", "Compare 3:", "Value 3:" and "Operator
            // 3:".
            std::array<std::string, 16> labels;
            for (int n = 0; n < 4; ++n) {
                const std::string k = std::to_string(n + 1);
                labels[4 * n] = "Condition " + k + ":";
                labels[4 * n + 1] = "Compare " + k + ":";
                labels[4 * n + 2] = "Value " + k + ":";
                labels[4 * n + 3] = "Operator " + k + ":";
            }
            return labels;
        }();
        // Uses the same slot order as kConditionLabels, because the loop below pairs the two
        // arrays by index. The names have to match the field names of the button columns, or
        // MakeFields finds no entry for them.
        static const std::array<std::string, 16> kConditionFields = [] {
            std::array<std::string, 16> fields;
            for (int n = 0; n < 4; ++n) {
                const std::string k = std::to_string(n + 1);
                fields[4 * n] = "condition" + k;
                fields[4 * n + 1] = "compareOp" + k;
                fields[4 * n + 2] = "value" + k;
                fields[4 * n + 3] = "joinOp" + k;
            }
            return fields;
        }();
        for (int i = 0; i < 16; ++i) {
            if (i == 15) break;  // the last condition has no join operator
            // c_str() points into the static array, which is not modified after it is built, so
            // the pointer stays good once it is stored in the Spec.
            const char* field = kConditionFields[static_cast<std::size_t>(i)].c_str();
            const char* label = kConditionLabels[static_cast<std::size_t>(i)].c_str();
            // The remainder tells which part of a condition the slot is: i = 5 is compareOp2, i =
            // 7 is joinOp2. The compare list begins at CompareNil rather than 0, so "Nil" takes
            // the value below "==".
            if (i % 4 == 1) {
                s.push_back(Choice(B, field, label, kCompareOpNames, CompareNil));
            } else if (i % 4 == 3) {
                s.push_back(Choice(B, field, label, kJoinOpNames));
            } else {
                s.push_back({B, field, label});
            }
        }
        // The reserved values of the magic file's entries.
        static const char* const kReservedLabels[] = {
            "Reserved1:", "Reserved2:", "Reserved3:", "Reserved4:", "Reserved5:"};
        static const char* const kReservedFields[] = {"reserved1", "reserved2", "reserved3",
                                                      "reserved4", "reserved5"};
        // The three tables use the same five field names, and a Spec belongs to a single table, so
        // this adds fifteen entries.
        for (TableKind table : {M, P, A}) {
            for (int i = 0; i < 5; ++i)
                s.push_back({table, kReservedFields[i], kReservedLabels[i]});
        }
        return s;
    }();
    return specs;
}

// Gives one FieldInfo for each column, in column order, including columns that Specs does not
// mention; those keep their column name as label and the range of their type.
std::vector<FieldInfo> MakeFields(TableKind kind) {
    std::vector<FieldInfo> fields;
    for (const TableColumn& column : TableColumns(kind)) {
        FieldInfo f;
        f.table = kind;
        // The address of the column and the characters of its name are kept in the FieldInfo, so
        // TableColumns has to return storage that outlives these fields.
        f.column = &column;
        f.label = column.name.c_str();
        f.lowest = CellLowest(column);
        f.highest = CellHighest(column);
        // Makes a text column Text even when it has no Spec. A column that does have one takes the
        // kind from there, so a text column listed in Specs must be entered through Text(), or it
        // would turn into a Number.
        if (column.type == CellType::Text) f.kind = FieldKind::Text;
        for (const Spec& spec : Specs()) {
            // Both tests are needed, since field names such as "reserved" and "manaPoint" occur in
            // several tables.
            if (spec.table != kind || column.field != spec.field) continue;
            f.label = spec.label;
            f.kind = spec.kind;
            f.names = spec.names;
            f.first = spec.first;
            f.count = spec.count;
            f.identity = spec.identity;
            // The range covers exactly the list: six nations from 0 give 0 to 5, and seven compare
            // operators from -1 give -1 to 5.
            if (spec.kind == FieldKind::Choice) {
                f.lowest = spec.first;
                f.highest = spec.first + static_cast<std::int64_t>(spec.names.size()) - 1;
            }
            // Comes last, so explicit limits win over both the column's range and a list's range.
            if (spec.limits) {
                f.lowest = spec.limits->first;
                f.highest = spec.limits->second;
            }
            // The first matching entry decides; a second one for the same table and field would
            // have no effect.
            break;
        }
        fields.push_back(f);
    }
    return fields;
}

// Returns a view into the caller's characters, so it must not outlive them. Text of nothing but
// blanks comes back empty.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal is given no end for b and would read past it
    // if a were longer.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values, which a plain char may hold for
               // bytes above 127, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Reads a whole decimal integer. std::from_chars does not take a leading plus sign, so one is
// removed beforehand; empty text gives nothing.
std::optional<std::int64_t> Integer(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Reading must end at the last character: "12a" stops early and is refused, and a number too
    // large for 64 bits reports an error.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

// "Mana: " becomes "Mana" and "Move Speed::" becomes "Move Speed", since colons and spaces are
// stripped in any mix from the end.
std::string FieldInfo::Title() const {
    std::string title = label;
    while (!title.empty() && (title.back() == ':' || title.back() == ' ')) title.pop_back();
    // element counts from 0 and is negative for a field that is not part of an array, which then
    // gets no number.
    if (column->element >= 0) title += ' ' + std::to_string(column->element + 1);
    return title;
}

const std::vector<FieldInfo>& TableFields(TableKind kind) {
    // All tables are built together on the first call, and each vector sits at the index of its
    // TableKind, which is how the return line finds it.
    static const std::array<std::vector<FieldInfo>, kTableKindCount> fields = [] {
        std::array<std::vector<FieldInfo>, kTableKindCount> all;
        for (TableKind k : kTableKinds) all[static_cast<std::size_t>(k)] = MakeFields(k);
        return all;
    }();
    return fields[static_cast<std::size_t>(kind)];
}

const FieldInfo* FieldNamed(TableKind kind, std::string_view name) {
    // std::less<> lets find take the string_view directly, without building a std::string for each
    // lookup.
    static const std::array<std::map<std::string, const FieldInfo*, std::less<>>, kTableKindCount>
        byName = [] {
            std::array<std::map<std::string, const FieldInfo*, std::less<>>, kTableKindCount> all;
            for (TableKind k : kTableKinds) {
                // The map stores addresses of the elements in TableFields, which works because
                // that function returns a reference to its static and not a copy.
                for (const FieldInfo& f : TableFields(k))
                    all[static_cast<std::size_t>(k)][f.name()] = &f;
            }
            return all;
        }();
    const auto& map = byName[static_cast<std::size_t>(kind)];
    const auto found = map.find(name);
    return found == map.end() ? nullptr : found->second;
}

// A field covers its offset up to, but not including, offset plus size: with offset 8 and size 4
// it answers for 8 to 11. Bytes between columns give null.
const FieldInfo* FieldAt(TableKind kind, std::size_t offset) {
    for (const FieldInfo& f : TableFields(kind)) {
        if (offset >= f.column->offset && offset < f.column->offset + f.column->size) return &f;
    }
    return nullptr;
}

// Finds which array of records the offset falls in, then splits the distance from the array's
// start into a record index and an offset inside that record.
BlockField FieldInBlock(SchemaBlock block, std::size_t offset) {
    struct Array {
        TableKind table;
        std::size_t first, stride;
        int count;
    };
    std::vector<Array> arrays;
    switch (block) {
        case SchemaBlock::Unit:
            // The unit's own entry spans the entire record, both arrays included, so it stands
            // last: an offset inside a grade or level is looked up as such first.
            arrays = {{TableKind::Grades, offsetof(CharacterRecord, grades), sizeof(GradeRecord),
                       kMaxGrades},
                      {TableKind::Levels, offsetof(CharacterRecord, levels), sizeof(LevelRecord),
                       kMaxLevels},
                      {TableKind::Units, 0, sizeof(CharacterRecord), 1}};
            break;
        case SchemaBlock::Menu:
            arrays = {{TableKind::Buttons, offsetof(MenuTable, buttons), sizeof(MenuButton),
                       kMaxButtons}};
            break;
        case SchemaBlock::Mua:
            arrays = {{TableKind::Magic, offsetof(MuaTable, magicEntries), sizeof(MagicEntry),
                       kMaxMagicEntries},
                      {TableKind::Upgrades, offsetof(MuaTable, upgradeEntries),
                       sizeof(UpgradeEntry), kMaxUpgradeEntries},
                      {TableKind::Abilities, offsetof(MuaTable, abilityEntries),
                       sizeof(AbilityEntry), kMaxAbilityEntries},
                      {TableKind::ObjectTypes, offsetof(MuaTable, objectTypeRecords),
                       sizeof(ObjectTypeRecord), kMaxObjectTypeRecords}};
            break;
    }
    for (const Array& a : arrays) {
        if (offset < a.first || offset >= a.first + a.stride * static_cast<std::size_t>(a.count))
            continue;
        // For an array starting at 40 with a stride of 100, offset 260 lies 220 bytes in, which is
        // byte 20 of record 2.
        const std::size_t within = (offset - a.first) % a.stride;
        // When no column covers the byte, the search moves on to the next array instead of giving
        // up.
        if (const FieldInfo* field = FieldAt(a.table, within))
            return {field, static_cast<int>((offset - a.first) / a.stride)};
    }
    return {};
}

std::string FieldValueText(const FieldInfo& field, std::int64_t value) {
    switch (field.kind) {
        case FieldKind::Choice: {
            // Position in the list: with first at -1, the value 2 is at position 3, ">". A value
            // outside the list leaves the switch and is shown as digits.
            const std::int64_t at = value - field.first;
            if (at >= 0 && at < static_cast<std::int64_t>(field.names.size()))
                return field.names[static_cast<std::size_t>(at)];
            break;
        }
        case FieldKind::HotKey:
            if (value >= 0 && value < 26) return std::string(1, static_cast<char>('A' + value));
            if (value == -1) return "@";
            // The mark keeps an out-of-range key distinct from a letter, and ParseFieldNumber
            // understands the same notation.
            return "#" + std::to_string(value);
        default:
            break;
    }
    return std::to_string(value);
}

// One comparison serves all kinds, because a choice's limits are the ends of its list; the kind
// only shapes the message, as in "nation must be one of Human, Devil, Neutral, Hero, Misc,
// Resource (0 to 5)".
std::string FieldValueProblem(const FieldInfo& field, std::int64_t value) {
    if (value >= field.lowest && value <= field.highest) return {};
    if (field.kind == FieldKind::Choice) {
        std::string names;
        for (const char* n : field.names) names += std::string(names.empty() ? "" : ", ") + n;
        return field.name() + " must be one of " + names + " (" + std::to_string(field.lowest) +
               " to " + std::to_string(field.highest) + ")";
    }
    if (field.kind == FieldKind::HotKey) return field.name() + " must be a letter A to Z or @";
    return field.name() + " must be " + std::to_string(field.lowest) + " to " +
           std::to_string(field.highest);
}

// Tries the spelling special to the kind first and a plain integer second. The result has either a
// value or a reason in refused.
ParsedNumber ParseFieldNumber(const FieldInfo& field, std::string_view text) {
    ParsedNumber parsed;
    const std::string_view t = Trimmed(text);
    if (field.kind == FieldKind::Choice) {
        for (std::size_t i = 0; i < field.names.size(); ++i) {
            if (EqualNoCase(t, field.names[i])) {
                // A name needs no range check, since its position is inside the list: "sky" among
                // the layers is position 1 and gives 1.
                parsed.value = field.first + static_cast<std::int64_t>(i);
                return parsed;
            }
        }
    }
    std::optional<std::int64_t> value;
    if (field.kind == FieldKind::HotKey) {
        // Clearing a hot key's text means no key. For the other kinds, empty text reaches Integer
        // and is refused. Testing for empty here also makes the front() below valid.
        if (t.empty() || t == "@") {
            value = -1;
        } else if (t.size() == 1 && std::isalpha(static_cast<unsigned char>(t[0]))) {
            // Either letter case gives the same number: "q" and "Q" are both 16.
            value = std::toupper(static_cast<unsigned char>(t[0])) - 'A';
        } else if (t.front() == '#') {
            value = Integer(t.substr(1));
        }
    }
    // Also serves hot keys typed as a number: "7" is neither a letter nor marked with #, so it is
    // read here.
    if (!value) value = Integer(t);
    if (!value) {
        parsed.refused = field.name() + ": \"" + std::string(text) + "\" is not " +
                         (field.kind == FieldKind::Choice   ? "a name of its list nor an integer"
                          : field.kind == FieldKind::HotKey ? "a letter, @ nor an integer"
                                                            : "an integer");
        return parsed;
    }
    // A number can be well formed and still be out of bounds, such as "#40" for a hot key that
    // stops at 25; the reason then comes from the range check.
    if (std::string problem = FieldValueProblem(field, *value); !problem.empty()) {
        parsed.refused = std::move(problem);
        return parsed;
    }
    parsed.value = value;
    return parsed;
}

std::string ButtonNumberText(std::int32_t index) {
    // Widened to 64 bits before adding 1, so the largest 32-bit index does not overflow.
    return "button " + std::to_string(static_cast<std::int64_t>(index) + 1) + " (index " +
           std::to_string(index) + ")";
}

}  // namespace vud
