#pragma once
// A three-way merge of the three blocks the data files hold (a unit's CharacterRecord, the
// MenuTable of QovButton.wbx, the MuaTable of QovMUA.jtp): what OURS and THEIRS each changed
// since BASE, brought together leaf by leaf.
//
// The leaves are those of `vudcli dump`: every single value, every element of an array, a text
// field as a whole, and every field of every entry of a counted list (a grade, a level, a button,
// a magic file entry) or every entry of a unit's button lists. A leaf changed on one side only
// takes that side's value; changed on both sides to the same value, that value; to different
// values, it is a conflict, and the merge keeps OURS there.
//
// Counts (numberOfGrade, numberOfLevel, commandCount, subMenuCount, buttonCount, magicCount,
// upgradeCount, abilityCount, objectTypeCount) are leaves too, and their entries go with them:
//  - An entry that only one side's count holds is taken whole from that side, so that entries
//    added on one side come through with their count, and a count kept in a conflict keeps its
//    side's entries.
//  - Entries both sides hold merge leaf by leaf (an entry both sides added merges against the
//    block's bytes there in BASE).
//  - An entry one side removes (its count drops below it) while the other side changes it is a
//    conflict of the count, which keeps OURS; the conflict's note names the entries.
// The bytes that no file stores (entries beyond a count) take part as well, but only leaves the
// merged block stores (outside any list, or inside the merged count) are reported.
//
// Taking THEIRS for a conflict afterwards: copy its bytes from theirs into merged (TakeTheirs).
// For a count, its entries then follow: those only THEIRS holds are already THEIRS's.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/CharacterRecord.h"
#include "data/MenuTable.h"
#include "data/MuaTable.h"

namespace vud {

struct MergeLeaf {
    // As `vudcli diff` writes it ("grades[1].hitPoint", "commandButtonIndex[3]",
    // "buttons[4].cmdInfo"); a count by its record field ("numberOfGrade", "buttonCount"), which
    // the dump shows as the length of its array.
    std::string path;
    std::size_t offset = 0;  // the leaf's bytes in the block
    std::size_t size = 0;
    // The values as `vudcli diff` shows them: numbers in decimal, a text as a JSON string
    // ("PEASANT") or {"hex":"..."} with all its bytes; "(none)" for a side whose count does not
    // hold the leaf's entry. Filled for conflicts and for the leaves taken from THEIRS.
    std::string base, ours, theirs;
    // A count in conflict because one side removes entries the other side changes: which
    // ("ours changes grades[3], which theirs removes"); empty otherwise.
    std::string note;
};

template <typename Block>
struct MergeResult {
    std::unique_ptr<Block> merged;
    std::vector<MergeLeaf> conflicts;   // in the dump's order; merged holds OURS there
    std::vector<MergeLeaf> fromTheirs;  // leaves where merged took THEIRS's value, unlike OURS's
};

MergeResult<CharacterRecord> MergeRecords(const CharacterRecord& base, const CharacterRecord& ours,
                                          const CharacterRecord& theirs);
MergeResult<MenuTable> MergeRecords(const MenuTable& base, const MenuTable& ours,
                                    const MenuTable& theirs);
MergeResult<MuaTable> MergeRecords(const MuaTable& base, const MuaTable& ours,
                                   const MuaTable& theirs);

// Takes THEIRS's value of a leaf (a conflict, typically) into the merged block.
template <typename Block>
void TakeTheirs(Block& merged, const Block& theirs, const MergeLeaf& leaf) {
    std::memcpy(reinterpret_cast<char*>(&merged) + leaf.offset,
                reinterpret_cast<const char*>(&theirs) + leaf.offset, leaf.size);
}

// Every leaf of a block type in the merge's order: the dump's order, each count before its
// entries (numberOfGrade and numberOfLevel where the unit's common fields name them). Path,
// offset and size only; the leaves cover the block's bytes, each byte once.
template <typename Block>
const std::vector<MergeLeaf>& BlockLeaves();

extern template const std::vector<MergeLeaf>& BlockLeaves<CharacterRecord>();
extern template const std::vector<MergeLeaf>& BlockLeaves<MenuTable>();
extern template const std::vector<MergeLeaf>& BlockLeaves<MuaTable>();

}  // namespace vud
