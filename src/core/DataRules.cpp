#include "core/DataRules.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "core/EditorCore.h"
#include "core/FieldSchema.h"
#include "core/GameNames.h"
#include "core/ReadChecks.h"
#include "data/FieldStreams.h"
#include "data/MenuFile.h"
#include "data/SpriteFile.h"

namespace vud {

namespace {

// The fields that name an icon of the icon file.
bool NamesAnIcon(TableKind table, const std::string& field) {
    return (table == TableKind::Grades && (field == "charBigFace" || field == "charSmallFace")) ||
           (table == TableKind::Buttons && field == "imageIndex");
}

// Whether the editor takes fewer values for the field than its C type holds: a list, a count,
// a hot key. The row's own number is checked on its own.
bool Narrowed(const FieldInfo& field) {
    return !field.identity && field.kind != FieldKind::Text &&
           (field.lowest > CellLowest(*field.column) || field.highest < CellHighest(*field.column));
}

// "(0 to N-1)", or ", which has none".
std::string Within(std::int64_t count) {
    return count == 0 ? std::string(", which has none")
                      : " (0 to " + std::to_string(count - 1) + ")";
}

// " has buttons 1 to N (indices 0 to N-1)", or " has none": the buttons as the Button page
// counts them, and the indices the lists store.
std::string ButtonsText(std::int64_t count) {
    return count == 0 ? std::string(" has none")
                      : " has buttons 1 to " + std::to_string(count) + " (indices 0 to " +
                            std::to_string(count - 1) + ")";
}

std::size_t OffsetIn(const void* field, const void* base) {
    return static_cast<std::size_t>(static_cast<const char*>(field) -
                                    static_cast<const char*>(base));
}

// Adds the findings of a record's fields, in their order: a value the editor does not take (the
// field schema's limits), an icon that is not there. `base` is the start of the record's block,
// `prefix` the record's dump path ("grades[2]."; empty for the block's own fields).
void ApplyRules(TableKind table, const void* record, const void* base, const std::string& prefix,
                const RuleContext* context, const Problem& where, std::vector<Problem>& problems) {
    const std::size_t recordOffset = OffsetIn(record, base);
    for (const FieldInfo& field : TableFields(table)) {
        const TableColumn& column = *field.column;
        if (column.type == CellType::Text) continue;
        const std::int64_t x = CellNumber(record, column);
        std::string message;
        if (NamesAnIcon(table, column.name)) {
            if (context && context->iconCount && (x < 0 || x >= *context->iconCount))
                message = std::to_string(x) + " is not an icon of " + kSpriteFileName +
                          Within(*context->iconCount);
        } else if (Narrowed(field) && (x < field.lowest || x > field.highest)) {
            message = std::to_string(x) + " is outside " + std::to_string(field.lowest) + " to " +
                      std::to_string(field.highest);
        }
        if (message.empty()) continue;
        Problem p = where;
        p.path = prefix + column.name;
        p.message = std::move(message);
        p.offset = recordOffset + column.offset;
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
        p.message = std::to_string(entries[i]) + " names no button: " + kMenuFileName +
                    ButtonsText(buttons);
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
    ApplyRules(TableKind::Units, &r, &r, "", &context, where, problems);
    where.area = ProblemArea::Grade;
    for (int g = 0; g < fields::WriteCount(r.numberOfGrade, kMaxGrades); ++g) {
        where.record = g;
        ApplyRules(TableKind::Grades, &r.grades[g], &r, "grades[" + std::to_string(g) + "].",
                   &context, where, problems);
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
        ApplyRules(TableKind::Buttons, &t.buttons[b], &t, "buttons[" + std::to_string(b) + "].",
                   &context, where, problems);
    }
}

void CheckMuaRules(const MuaTable& t, const std::string& file, std::vector<Problem>& problems) {
    Problem where;
    where.file = file;
    const auto entries = [&](TableKind table, const auto* records, std::int32_t count, int capacity,
                             const char* name, ProblemArea area) {
        where.area = area;
        for (int i = 0; i < fields::WriteCount(count, capacity); ++i) {
            where.record = i;
            ApplyRules(table, &records[i], &t, std::string(name) + "[" + std::to_string(i) + "].",
                       nullptr, where, problems);
        }
    };
    entries(TableKind::Magic, t.magicEntries, t.magicCount, kMaxMagicEntries, "magicEntries",
            ProblemArea::Magic);
    entries(TableKind::Abilities, t.abilityEntries, t.abilityCount, kMaxAbilityEntries,
            "abilityEntries", ProblemArea::Ability);
    entries(TableKind::ObjectTypes, t.objectTypeRecords, t.objectTypeCount, kMaxObjectTypeRecords,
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
