#include "core/DataRules.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "core/EditorCore.h"
#include "core/GameNames.h"
#include "core/ReadChecks.h"
#include "data/FieldStreams.h"
#include "data/MenuFile.h"
#include "data/SpriteFile.h"

namespace vud {

namespace {

enum class Check { Range, Icon };

// A field of a record checked against a range, or against the icons there are.
struct FieldRule {
    const char* name;
    std::size_t offset;  // in the record
    std::size_t width;   // 4 or 2 bytes, signed
    Check check;
    int lo = 0, hi = 0;
};

#define VUD_RULE_FIELD(Record, field) #field, offsetof(Record, field), sizeof(Record::field)

// In the record's field order, which is the order of `vudcli dump`.
constexpr FieldRule kUnitRules[] = {
    {VUD_RULE_FIELD(CharacterRecord, nation), Check::Range, NationHuman, NationResource},
    {VUD_RULE_FIELD(CharacterRecord, objectStyle), Check::Range, 0, 1},
    {VUD_RULE_FIELD(CharacterRecord, objectStyleLayer), Check::Range, 0, 2},
    {VUD_RULE_FIELD(CharacterRecord, attackStyle), Check::Range, 0, 3},
    {VUD_RULE_FIELD(CharacterRecord, useManaFlag), Check::Range, 0, 1},
};
constexpr FieldRule kGradeRules[] = {
    {VUD_RULE_FIELD(GradeRecord, charBigFace), Check::Icon},
    {VUD_RULE_FIELD(GradeRecord, charSmallFace), Check::Icon},
};
constexpr FieldRule kMagicRules[] = {
    {VUD_RULE_FIELD(MagicEntry, magicStyleA), Check::Range, 0, kMagicStyleCount - 1},
    {VUD_RULE_FIELD(MagicEntry, magicStyleB), Check::Range, 0, kMagicStyleCount - 1},
};
constexpr FieldRule kAbilityRules[] = {
    {VUD_RULE_FIELD(AbilityEntry, magicStyleA), Check::Range, 0, kMagicStyleCount - 1},
    {VUD_RULE_FIELD(AbilityEntry, magicStyleB), Check::Range, 0, kMagicStyleCount - 1},
};
constexpr FieldRule kObjectTypeRules[] = {
    {VUD_RULE_FIELD(ObjectTypeRecord, sizeClass), Check::Range, 0, kSizeClassCount - 1},
};
constexpr FieldRule kButtonRules[] = {
    {VUD_RULE_FIELD(MenuButton, imageIndex), Check::Icon},
    {VUD_RULE_FIELD(MenuButton, cmdHotkey), Check::Range, -1, 25},
    {VUD_RULE_FIELD(MenuButton, compareOp1), Check::Range, -1, 5},
    {VUD_RULE_FIELD(MenuButton, joinOp1), Check::Range, 0, 1},
    {VUD_RULE_FIELD(MenuButton, compareOp2), Check::Range, -1, 5},
    {VUD_RULE_FIELD(MenuButton, joinOp2), Check::Range, 0, 1},
    {VUD_RULE_FIELD(MenuButton, compareOp3), Check::Range, -1, 5},
    {VUD_RULE_FIELD(MenuButton, joinOp3), Check::Range, 0, 1},
    {VUD_RULE_FIELD(MenuButton, compareOp4), Check::Range, -1, 5},
};

#undef VUD_RULE_FIELD

std::int64_t ValueAt(const void* record, const FieldRule& rule) {
    const auto* at = static_cast<const char*>(record) + rule.offset;
    if (rule.width == sizeof(std::int16_t)) {
        std::int16_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    std::int32_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// "(0 to N-1)", or ", which has none".
std::string Within(std::int64_t count) {
    return count == 0 ? std::string(", which has none")
                      : " (0 to " + std::to_string(count - 1) + ")";
}

std::size_t OffsetIn(const void* field, const void* base) {
    return static_cast<std::size_t>(static_cast<const char*>(field) -
                                    static_cast<const char*>(base));
}

// Adds the findings of a record's field rules. `base` is the start of the record's block,
// `prefix` the record's dump path ("grades[2]."; empty for the block's own fields).
template <std::size_t N>
void ApplyRules(const FieldRule (&rules)[N], const void* record, const void* base,
                const std::string& prefix, const RuleContext* context, const Problem& where,
                std::vector<Problem>& problems) {
    const std::size_t recordOffset = OffsetIn(record, base);
    for (const FieldRule& rule : rules) {
        const std::int64_t x = ValueAt(record, rule);
        std::string message;
        switch (rule.check) {
            case Check::Range:
                if (x < rule.lo || x > rule.hi)
                    message = std::to_string(x) + " is outside " + std::to_string(rule.lo) +
                              " to " + std::to_string(rule.hi);
                break;
            case Check::Icon:
                if (context && context->iconCount && (x < 0 || x >= *context->iconCount))
                    message = std::to_string(x) + " is not an icon of " + kSpriteFileName +
                              Within(*context->iconCount);
                break;
        }
        if (message.empty()) continue;
        Problem p = where;
        p.path = prefix + rule.name;
        p.message = std::move(message);
        p.offset = recordOffset + rule.offset;
        problems.push_back(std::move(p));
    }
}

// Entries of a unit's list that name no button of the menu file, then the buttons of the list
// that share a hot key: one finding per key, naming the buttons as the Button page numbers them
// (repeats of one button pass, and so do buttons without their own data).
void CheckList(const CharacterRecord& r, const char* name, ProblemArea area,
               const std::int32_t* entries, std::int32_t count, const RuleContext& context,
               Problem where, std::vector<Problem>& problems) {
    const MenuTable* menu = context.menu;
    if (!menu) return;
    const std::int32_t buttons = fields::WriteCount(menu->buttonCount, kMaxButtons);
    const int n = fields::WriteCount(count, kMaxListEntries);
    where.area = area;
    for (int i = 0; i < n; ++i) {
        if (entries[i] >= 0 && entries[i] < buttons) continue;
        Problem p = where;
        p.path = std::string(name) + "[" + std::to_string(i) + "]";
        p.message =
            std::to_string(entries[i]) + " is not a button of " + kMenuFileName + Within(buttons);
        p.record = i;
        p.offset = OffsetIn(&entries[i], &r);
        problems.push_back(std::move(p));
    }

    const std::int32_t held = std::min(buttons, std::max(context.buttonsHeld, 0));
    std::map<std::int32_t, std::vector<std::int32_t>> byKey;  // key -> buttons, in list order
    for (int i = 0; i < n; ++i) {
        const std::int32_t button = entries[i];
        if (button < 0 || button >= held) continue;
        const std::int32_t key = menu->buttons[button].cmdHotkey;
        if (key < 0 || key > 25) continue;
        std::vector<std::int32_t>& sharing = byKey[key];
        if (std::find(sharing.begin(), sharing.end(), button) == sharing.end())
            sharing.push_back(button);
    }
    for (const auto& [key, sharing] : byKey) {
        if (sharing.size() < 2) continue;
        std::string named;
        for (std::size_t k = 0; k < sharing.size(); ++k) {
            if (k > 0) named += k + 1 == sharing.size() ? " and " : ", ";
            named += std::to_string(sharing[k] + 1);
        }
        Problem p = where;
        p.path = name;
        p.message = "buttons " + named + " share hot key " + static_cast<char>('A' + key);
        // Shown at the second button's hot key.
        p.area = ProblemArea::Button;
        p.record = sharing[1];
        p.offset = OffsetIn(&menu->buttons[sharing[1]].cmdHotkey, menu);
        problems.push_back(std::move(p));
    }
}

}  // namespace

std::string Problem::Line() const {
    return file + ": " + (path.empty() ? "" : path + ": ") + message;
}

void CheckUnitRules(const CharacterRecord& r, std::int32_t characterId, std::int32_t row,
                    const std::string& file, const RuleContext& context,
                    std::vector<Problem>& problems) {
    Problem where;
    where.file = file;
    where.unit = row;
    where.area = ProblemArea::Unit;
    if (row >= 0 && characterId != row) {
        Problem p = where;
        p.path = "characterId";
        p.message = CharacterIdText(characterId) + ", but the unit file table gives this file to " +
                    CharacterIdText(row);
        p.offset = offsetof(CharacterRecord, characterId);
        problems.push_back(std::move(p));
    }
    ApplyRules(kUnitRules, &r, &r, "", &context, where, problems);
    where.area = ProblemArea::Grade;
    for (int g = 0; g < fields::WriteCount(r.numberOfGrade, kMaxGrades); ++g) {
        where.record = g;
        ApplyRules(kGradeRules, &r.grades[g], &r, "grades[" + std::to_string(g) + "].", &context,
                   where, problems);
    }
    where.record = -1;
    CheckList(r, "commandButtonIndex", ProblemArea::CommandList, r.commandButtonIndex,
              r.commandCount, context, where, problems);
    CheckList(r, "subMenuButtonIndex", ProblemArea::SubMenuList, r.subMenuButtonIndex,
              r.subMenuCount, context, where, problems);
}

void CheckMenuRules(const MenuTable& t, const std::string& file, const RuleContext& context,
                    std::vector<Problem>& problems) {
    Problem where;
    where.file = file;
    where.area = ProblemArea::Button;
    for (int b = 0; b < fields::WriteCount(t.buttonCount, kMaxButtons); ++b) {
        where.record = b;
        ApplyRules(kButtonRules, &t.buttons[b], &t, "buttons[" + std::to_string(b) + "].", &context,
                   where, problems);
    }
}

void CheckMuaRules(const MuaTable& t, const std::string& file, std::vector<Problem>& problems) {
    Problem where;
    where.file = file;
    const auto entries = [&](const auto& rules, const auto* records, std::int32_t count,
                             int capacity, const char* name, ProblemArea area) {
        where.area = area;
        for (int i = 0; i < fields::WriteCount(count, capacity); ++i) {
            where.record = i;
            ApplyRules(rules, &records[i], &t, std::string(name) + "[" + std::to_string(i) + "].",
                       nullptr, where, problems);
        }
    };
    entries(kMagicRules, t.magicEntries, t.magicCount, kMaxMagicEntries, "magicEntries",
            ProblemArea::Magic);
    entries(kAbilityRules, t.abilityEntries, t.abilityCount, kMaxAbilityEntries, "abilityEntries",
            ProblemArea::Ability);
    entries(kObjectTypeRules, t.objectTypeRecords, t.objectTypeCount, kMaxObjectTypeRecords,
            "objectTypeRecords", ProblemArea::ObjectType);
}

}  // namespace vud

namespace vud {

namespace {

std::string FileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The unit's ID as its file holds it (the bytes after the file's header); the row when the
// file holds none.
std::int32_t FileCharacterId(const TrackedFile& file, std::int32_t row) {
    constexpr std::size_t kAt = 36;
    if (!file.unreadable.empty() || file.onDisk.size() < kAt + 4) return row;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(file.onDisk[kAt]) |
                                     static_cast<std::uint32_t>(file.onDisk[kAt + 1]) << 8 |
                                     static_cast<std::uint32_t>(file.onDisk[kAt + 2]) << 16 |
                                     static_cast<std::uint32_t>(file.onDisk[kAt + 3]) << 24);
}

}  // namespace

std::vector<Problem> CheckHeldData(const EditorCore& core) {
    std::vector<Problem> problems;
    if (!core.characterRecord) return problems;
    RuleContext context;
    if (core.IconFileRead()) context.iconCount = SpriteIconCount(core.spriteGroups.firstGroup);
    context.menu = core.menuTable.get();
    context.buttonsHeld = fields::WriteCount(core.menuTable->buttonCount, kMaxButtons);
    CheckMenuRules(*core.menuTable, FileNameOf(core.menuFile().path), context, problems);
    CheckMuaRules(*core.muaTable, FileNameOf(core.muaFile().path), problems);
    for (std::int32_t unit = 0; unit < kCharacterIdCount; ++unit) {
        const CharacterRecord* r = core.UnitData(unit);
        const TrackedFile* file = core.UnitFileOf(unit);
        if (!r || !file) continue;
        CheckUnitRules(*r, FileCharacterId(*file, unit), unit, FileNameOf(file->path), context,
                       problems);
    }
    std::stable_sort(problems.begin(), problems.end(),
                     [](const Problem& a, const Problem& b) { return a.file < b.file; });
    return problems;
}

}  // namespace vud
