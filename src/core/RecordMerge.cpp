/*
 * Merges two edited versions of a fixed-size block against their common base, field by field. A
 * Collecting visitor walks a block once per type and records a Layout: the path, offset, size and
 * kind of each field, and which list it belongs to. Merging then works on raw bytes through that
 * Layout, so one algorithm serves units, menus and MUA tables. The merged block starts as a copy
 * of ours and receives only what theirs changed; at a conflict it keeps ours. List counts are
 * settled before the fields, because they decide which entries the result stores.
 */
#include "core/RecordMerge.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "data/Cp949.h"
#include "data/FieldStreams.h"
#include "data/RecordFields.h"

namespace vud {

namespace {

enum class LeafKind : std::uint8_t { I32, U32, I16, Text };

template <typename T>
constexpr LeafKind KindOf() {
    if constexpr (std::is_same_v<T, std::int32_t>)
        return LeafKind::I32;
    else if constexpr (std::is_same_v<T, std::uint32_t>)
        return LeafKind::U32;
    else {
        // A field of another integer type stops the build here, so it cannot be shown or sized
        // wrongly. Supporting one needs a new LeafKind, a branch here and a case in ValueText.
        static_assert(std::is_same_v<T, std::int16_t>);
        return LeafKind::I16;
    }
}

// A counted list: its count and its entries, one after the other in the block.
struct ListDef {
    std::string name;  // as the dump names its array ("grades")
    std::size_t countOffset = 0;
    std::size_t firstOffset = 0;
    std::size_t entrySize = 0;
    int capacity = 0;
    int countLeaf = -1;  // index of the count among the leaves
};

// Add pushes a leaf and its LeafDef together, so index i means the same field in both vectors. A
// plain field has list and entry at -1, a list's count has only list set, and a field inside an
// entry has both.
struct LeafDef {
    LeafKind kind = LeafKind::I32;
    int list = -1;   // the list whose entry holds the leaf, or whose count it is
    int entry = -1;  // the entry's index; -1 for the count itself
};

// The leaves of one block type, found by visiting a block with the field visitors of
// RecordFields.h: their paths in the dump's words and where their bytes lie.
struct Layout {
    std::vector<MergeLeaf> leaves;
    std::vector<LeafDef> defs;  // beside leaves
    std::vector<ListDef> lists;
};

// Offsets come from the address of each visited field minus the address of the block. The visitors
// must therefore pass references into that very block; a reference to a copy would give a
// meaningless offset.
class Collecting {
public:
    Collecting(Layout& layout, const void* block) : layout_(layout), block_(block) {}

    template <typename T>
    void value(const char* name, const T& x) {
        Add(prefix_ + name, &x, sizeof x, KindOf<T>());
    }
    template <typename T, std::size_t N>
    void array(const char* name, const T (&xs)[N]) {
        for (std::size_t i = 0; i < N; ++i)
            Add(prefix_ + name + "[" + std::to_string(i) + "]", &xs[i], sizeof(T), KindOf<T>());
    }
    template <std::size_t N>
    void text(const char* name, const char (&field)[N]) {
        Add(prefix_ + name, field, N, LeafKind::Text);
    }
    void group(const char* name, const std::int32_t (&xs)[4]) { array(name, xs); }
    void notInVersion5(const char* name, const std::int32_t& x) { value(name, x); }
    // A count; List() ties it to its entries.
    void count(const char* name, const std::int32_t& n, int) {
        // The index is taken before value() appends the leaf, so it is the index the count is
        // about to get.
        counts_[name] = int(layout_.leaves.size());
        value(name, n);
    }

    // The entries of a list and their count (already visited under countName).
    template <typename Item, std::size_t N, typename Visit>
    void List(const char* name, const char* countName, const Item (&items)[N], Visit visit) {
        const int list = int(layout_.lists.size());
        // The count must have been visited before its list: at() throws std::out_of_range for a
        // name that count() has not seen.
        const int countLeaf = counts_.at(countName);
        layout_.lists.push_back({name, layout_.leaves[std::size_t(countLeaf)].offset,
                                 OffsetOf(&items[0]), sizeof(Item), int(N), countLeaf});
        // Ties the count to its list while its entry stays -1, which is the mark Run recognizes a
        // count by.
        layout_.defs[std::size_t(countLeaf)].list = list;
        for (std::size_t i = 0; i < N; ++i) {
            prefix_ = std::string(name) + "[" + std::to_string(i) + "]";
            list_ = list;
            entry_ = int(i);
            // A list of plain integers gets one leaf per entry, such as "commandButtonIndex[2]". A
            // list of records gets one leaf per field, the prefix "grades[2]." being put before
            // the names that the visit reports.
            if constexpr (std::is_same_v<Item, std::int32_t>) {
                Add(prefix_, &items[i], sizeof(Item), LeafKind::I32);
            } else {
                prefix_ += ".";
                visit(items[i], *this);
            }
        }
        // Without this reset, fields visited after the list would take the last entry's prefix and
        // be treated as part of that entry.
        prefix_.clear();
        list_ = entry_ = -1;
    }

private:
    std::size_t OffsetOf(const void* at) const {
        return std::size_t(static_cast<const char*>(at) - static_cast<const char*>(block_));
    }
    void Add(std::string path, const void* at, std::size_t size, LeafKind kind) {
        MergeLeaf leaf;
        leaf.path = std::move(path);
        leaf.offset = OffsetOf(at);
        leaf.size = size;
        layout_.leaves.push_back(std::move(leaf));
        layout_.defs.push_back({kind, list_, entry_});
    }

    Layout& layout_;
    const void* block_;
    std::string prefix_;
    int list_ = -1, entry_ = -1;
    std::map<std::string, int> counts_;
};

// Fills the visit parameter for integer lists, whose entries List adds itself without calling it.
const auto kNoVisit = [](const auto&, Collecting&) {};

Layout UnitLayout() {
    Layout layout;
    // The record exists only to give its fields addresses; the values in it do not matter. The
    // layout keeps offsets and no pointers, so it stays valid after the record is freed.
    const auto r = std::make_unique<CharacterRecord>();
    Collecting c(layout, r.get());
    fields::VisitUnitCommon(*r, c);
    c.List("grades", "numberOfGrade", r->grades,
           [](const GradeRecord& g, Collecting& v) { fields::VisitGrade(g, v); });
    c.List("levels", "numberOfLevel", r->levels,
           [](const LevelRecord& l, Collecting& v) { fields::VisitLevel(l, v); });
    // Arrays outside the lists are merged element by element and do not depend on a count, so the
    // reserved values are carried over and can conflict as well.
    c.array("commandReserved", r->commandReserved);
    c.count("commandCount", r->commandCount, kMaxListEntries);
    c.List("commandButtonIndex", "commandCount", r->commandButtonIndex, kNoVisit);
    c.array("subMenuReserved", r->subMenuReserved);
    c.count("subMenuCount", r->subMenuCount, kMaxListEntries);
    c.List("subMenuButtonIndex", "subMenuCount", r->subMenuButtonIndex, kNoVisit);
    return layout;
}

Layout MenuLayout() {
    Layout layout;
    const auto t = std::make_unique<MenuTable>();
    Collecting c(layout, t.get());
    c.array("reserved", t->reserved);
    c.count("buttonCount", t->buttonCount, kMaxButtons);
    c.List("buttons", "buttonCount", t->buttons,
           [](const MenuButton& b, Collecting& v) { fields::VisitButton(b, v); });
    return layout;
}

Layout MuaLayout() {
    Layout layout;
    const auto t = std::make_unique<MuaTable>();
    Collecting c(layout, t.get());
    c.count("magicCount", t->magicCount, kMaxMagicEntries);
    c.List("magicEntries", "magicCount", t->magicEntries,
           [](const MagicEntry& e, Collecting& v) { fields::VisitMagicEntry(e, v); });
    c.count("upgradeCount", t->upgradeCount, kMaxUpgradeEntries);
    c.List("upgradeEntries", "upgradeCount", t->upgradeEntries,
           [](const UpgradeEntry& e, Collecting& v) { fields::VisitUpgradeEntry(e, v); });
    c.count("abilityCount", t->abilityCount, kMaxAbilityEntries);
    c.List("abilityEntries", "abilityCount", t->abilityEntries,
           [](const AbilityEntry& e, Collecting& v) { fields::VisitAbilityEntry(e, v); });
    c.count("objectTypeCount", t->objectTypeCount, kMaxObjectTypeRecords);
    c.List("objectTypeRecords", "objectTypeCount", t->objectTypeRecords,
           [](const ObjectTypeRecord& o, Collecting& v) { fields::VisitObjectType(o, v); });
    return layout;
}

template <typename Block>
const Layout& LayoutOf();
template <>
const Layout& LayoutOf<CharacterRecord>() {
    // Built on first use and kept until the program ends, so references to it and to its leaves
    // stay valid. The language makes this initialization run once even when threads arrive
    // together.
    static const Layout layout = UnitLayout();
    return layout;
}
template <>
const Layout& LayoutOf<MenuTable>() {
    static const Layout layout = MenuLayout();
    return layout;
}
template <>
const Layout& LayoutOf<MuaTable>() {
    static const Layout layout = MuaLayout();
    return layout;
}

// ---- Values as `vudcli diff` shows them ----

template <typename T>
T Load(const std::uint8_t* at) {
    // Copying the bytes avoids reading through a pointer that may be misaligned or of the wrong
    // type.
    T x;
    std::memcpy(&x, at, sizeof x);
    return x;
}

// A string in JSON, escaped as the cli's JSON library writes it.
std::string JsonString(std::string_view text) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "\"";
    for (char ch : text) {
        // The bytes of non-ASCII UTF-8 characters are negative where char is signed; without the
        // cast they would pass the test for control characters below.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += digits[c >> 4];
                    out += digits[c & 15];
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

// A text field: a string when its bytes are CP949 text followed by zero bytes only (and give
// those bytes back), otherwise {"hex":"..."} with all of its bytes; as the dump writes it.
std::string TextValue(const std::uint8_t* at, std::size_t size) {
    const char* field = reinterpret_cast<const char*>(at);
    const std::size_t len = strnlen(field, size);
    // Needs at least one zero byte and nothing else after it. In a field of four bytes, 41 42 00
    // 00 is shown as "AB", while 41 00 42 00 becomes {"hex":"41004200"}, so that the bytes behind
    // the first zero are not hidden.
    if (len < size && std::all_of(field + len, field + size, [](char c) { return c == 0; })) {
        const std::string_view bytes(field, len);
        if (auto text = Cp949ToUtf8(bytes)) {
            // Text that converts but does not give the same bytes back is shown in hex, since the
            // string would not stand for the exact contents.
            if (Utf8ToCp949(*text) == bytes) return JsonString(*text);
        }
    }
    static const char digits[] = "0123456789abcdef";
    std::string hex = "{\"hex\":\"";
    for (std::size_t i = 0; i < size; ++i) {
        hex += digits[at[i] >> 4];
        hex += digits[at[i] & 15];
    }
    return hex + "\"}";
}

std::string ValueText(LeafKind kind, const std::uint8_t* at, std::size_t size) {
    switch (kind) {
        case LeafKind::I32:
            return std::to_string(Load<std::int32_t>(at));
        case LeafKind::U32:
            return std::to_string(Load<std::uint32_t>(at));
        case LeafKind::I16:
            return std::to_string(Load<std::int16_t>(at));
        case LeafKind::Text:
            break;
    }
    return TextValue(at, size);
}

// ---- The merge ----

using Bytes = std::span<const std::uint8_t>;

// Compares bytes, not meaning: two text fields with the same text but different bytes after the
// zero count as different.
bool SameAt(Bytes a, Bytes b, std::size_t offset, std::size_t size) {
    return std::memcmp(a.data() + offset, b.data() + offset, size) == 0;
}

// How many entries of a list a block holds.
int Held(Bytes block, const ListDef& list) {
    return fields::WriteCount(Load<std::int32_t>(block.data() + list.countOffset), list.capacity);
}

// Entries that `remover` holds no more although BASE did, and that `keeper` holds and changed.
std::vector<int> ChangedButRemoved(const ListDef& list, Bytes base, Bytes keeper, Bytes remover) {
    std::vector<int> entries;
    // Looks only at entries that both BASE and the keeper hold. With 5 in both and 3 left in the
    // remover, entries 3 and 4 are compared; if the remover holds 5 or more, the loop does not
    // run.
    const int until = std::min(Held(base, list), Held(keeper, list));
    for (int i = Held(remover, list); i < until; ++i) {
        const std::size_t at = list.firstOffset + std::size_t(i) * list.entrySize;
        if (!SameAt(base, keeper, at, list.entrySize)) entries.push_back(i);
    }
    return entries;
}

// "grades[3]", "grades[3] and grades[5]", "grades[3], grades[4], grades[5] and 2 more".
std::string EntryNames(const ListDef& list, const std::vector<int>& entries) {
    constexpr std::size_t kNamed = 3;
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < entries.size() && i < kNamed; ++i)
        parts.push_back(list.name + "[" + std::to_string(entries[i]) + "]");
    // The remainder becomes one more part, so the joining below puts "and" before it: five entries
    // give three names "and 2 more".
    if (entries.size() > kNamed) parts.push_back(std::to_string(entries.size() - kNamed) + " more");
    std::string names;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) names += k + 1 == parts.size() ? " and " : ", ";
        names += parts[k];
    }
    return names;
}

class Merging {
public:
    Merging(const Layout& layout, Bytes base, Bytes ours, Bytes theirs, std::uint8_t* merged)
        : layout_(layout), base_(base), ours_(ours), theirs_(theirs), merged_(merged) {}

    // Expects merged_ to hold a copy of ours already, as Merge prepares it. Conflicts and changes
    // taken from theirs are reported in layout order, not in the order in which they are decided.
    void Run(std::vector<MergeLeaf>& conflicts, std::vector<MergeLeaf>& fromTheirs) {
        // The counts first: what each list holds in the merged block.
        std::vector<int> mergedHeld(layout_.lists.size());
        std::vector<std::string> notes(layout_.lists.size());
        std::vector<char> countConflict(layout_.lists.size(), 0);
        for (std::size_t n = 0; n < layout_.lists.size(); ++n) {
            const ListDef& list = layout_.lists[n];
            const MergeLeaf& count = layout_.leaves[std::size_t(list.countLeaf)];
            const bool oursChanged = !SameAt(base_, ours_, count.offset, count.size);
            const bool theirsChanged = !SameAt(base_, theirs_, count.offset, count.size);
            bool conflict =
                oursChanged && theirsChanged && !SameAt(ours_, theirs_, count.offset, count.size);
            // Looks for an edit on one side that the other side's shorter list would drop. Such a
            // loss makes the count a conflict even when only one side changed the count itself.
            const auto theirsRemoved = ChangedButRemoved(list, base_, ours_, theirs_);
            const auto oursRemoved = ChangedButRemoved(list, base_, theirs_, ours_);
            if (!theirsRemoved.empty())
                notes[n] =
                    "ours changes " + EntryNames(list, theirsRemoved) + ", which theirs removes";
            else if (!oursRemoved.empty())
                notes[n] =
                    "theirs changes " + EntryNames(list, oursRemoved) + ", which ours removes";
            conflict = conflict || !notes[n].empty();
            countConflict[n] = conflict;
            // Theirs' count is taken only when it alone changed. With counts of 5 in base, 5 in
            // ours and 7 in theirs, the result holds 7; with 6 in ours it is a conflict and stays
            // 6.
            if (!conflict && theirsChanged && !oursChanged) Take(count);
            // Read after Take, so that it reflects the settled count. The loop below needs it for
            // all lists.
            mergedHeld[n] = Held(Bytes(merged_, ours_.size()), list);
        }

        for (std::size_t i = 0; i < layout_.leaves.size(); ++i) {
            const MergeLeaf& leaf = layout_.leaves[i];
            const LeafDef& def = layout_.defs[i];
            const bool isCount = def.list >= 0 && def.entry < 0;
            // Whether the merged file stores the leaf: reported only then.
            const bool stored = def.entry < 0 || def.entry < mergedHeld[std::size_t(def.list)];
            if (isCount) {
                if (countConflict[std::size_t(def.list)])
                    conflicts.push_back(Described(i, notes[std::size_t(def.list)]));
                else if (!SameAt(ours_, theirs_, leaf.offset, leaf.size) &&
                         SameAt(Bytes(merged_, ours_.size()), theirs_, leaf.offset, leaf.size))
                    fromTheirs.push_back(Described(i, {}));
                continue;
            }
            if (def.list >= 0) {
                // An entry only one side holds is that side's, whole.
                const ListDef& list = layout_.lists[std::size_t(def.list)];
                const bool inOurs = def.entry < Held(ours_, list);
                const bool inTheirs = def.entry < Held(theirs_, list);
                // Here one side's count reaches the entry and the other's does not, so a
                // comparison with BASE would weigh real data against leftover bytes. Ours is in
                // place already; theirs is copied even if the merged count stops short of it, but
                // reported only when the entry is stored.
                if (inOurs != inTheirs) {
                    if (inTheirs && !SameAt(ours_, theirs_, leaf.offset, leaf.size)) {
                        Take(leaf);
                        if (stored) fromTheirs.push_back(Described(i, {}));
                    }
                    continue;
                }
            }
            const bool oursChanged = !SameAt(base_, ours_, leaf.offset, leaf.size);
            const bool theirsChanged = !SameAt(base_, theirs_, leaf.offset, leaf.size);
            // Nothing to do when theirs left the field alone or both sides ended up with the same
            // bytes. In both cases merged_ already holds the right value from ours.
            if (!theirsChanged || SameAt(ours_, theirs_, leaf.offset, leaf.size)) continue;
            if (!oursChanged) {
                Take(leaf);
                if (stored) fromTheirs.push_back(Described(i, {}));
            } else if (stored) {
                // Both sides changed the field to different values. Ours stays in the result, and
                // the conflict is listed only if the entry is stored; a clash beyond the merged
                // count goes unreported.
                conflicts.push_back(Described(i, {}));
            }
        }
    }

private:
    void Take(const MergeLeaf& leaf) {
        std::memcpy(merged_ + leaf.offset, theirs_.data() + leaf.offset, leaf.size);
    }

    // The value of a leaf in one block, or "(none)" where the block's count does not hold its
    // entry.
    std::string Shown(std::size_t i, Bytes block) const {
        const MergeLeaf& leaf = layout_.leaves[i];
        const LeafDef& def = layout_.defs[i];
        // Each block is judged by its own count: an entry that theirs appended reads "(none)" for
        // base and ours, although bytes exist there.
        if (def.entry >= 0 && def.entry >= Held(block, layout_.lists[std::size_t(def.list)]))
            return "(none)";
        return ValueText(def.kind, block.data() + leaf.offset, leaf.size);
    }

    MergeLeaf Described(std::size_t i, std::string note) const {
        // Fills a copy, because the layout is shared by all merges of this block type and its
        // leaves must keep only path, offset and size.
        MergeLeaf leaf = layout_.leaves[i];
        leaf.base = Shown(i, base_);
        leaf.ours = Shown(i, ours_);
        leaf.theirs = Shown(i, theirs_);
        leaf.note = std::move(note);
        return leaf;
    }

    const Layout& layout_;
    Bytes base_, ours_, theirs_;
    std::uint8_t* merged_;
};

// A view, not a copy: it is valid only as long as the block it was made from.
template <typename Block>
Bytes BytesOf(const Block& block) {
    return {reinterpret_cast<const std::uint8_t*>(&block), sizeof(Block)};
}

template <typename Block>
MergeResult<Block> Merge(const Block& base, const Block& ours, const Block& theirs) {
    MergeResult<Block> result;
    // Starting from ours is what makes an untouched or conflicting field come out as ours without
    // further work.
    result.merged = std::make_unique<Block>(ours);
    Merging(LayoutOf<Block>(), BytesOf(base), BytesOf(ours), BytesOf(theirs),
            reinterpret_cast<std::uint8_t*>(result.merged.get()))
        .Run(result.conflicts, result.fromTheirs);
    return result;
}

}  // namespace

MergeResult<CharacterRecord> MergeRecords(const CharacterRecord& base, const CharacterRecord& ours,
                                          const CharacterRecord& theirs) {
    return Merge(base, ours, theirs);
}

MergeResult<MenuTable> MergeRecords(const MenuTable& base, const MenuTable& ours,
                                    const MenuTable& theirs) {
    return Merge(base, ours, theirs);
}

MergeResult<MuaTable> MergeRecords(const MuaTable& base, const MuaTable& ours,
                                   const MuaTable& theirs) {
    return Merge(base, ours, theirs);
}

template <typename Block>
const std::vector<MergeLeaf>& BlockLeaves() {
    return LayoutOf<Block>().leaves;
}

// The template's body is in this file only, so other files can link just the block types
// instantiated here. A new block type needs a line here and a LayoutOf specialization.
template const std::vector<MergeLeaf>& BlockLeaves<CharacterRecord>();
template const std::vector<MergeLeaf>& BlockLeaves<MenuTable>();
template const std::vector<MergeLeaf>& BlockLeaves<MuaTable>();

}  // namespace vud
