#pragma once
// What one edit did to a data block, kept as the runs of bytes it changed, each with its bytes
// before and after: enough to take the edit back or to make it again, and small however large
// the block is. A block is a trivially copyable record, compared as its bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

namespace vud {

struct ByteRun {
    std::size_t offset = 0;
    std::vector<std::uint8_t> before;  // as many bytes as after
    std::vector<std::uint8_t> after;

    bool operator==(const ByteRun&) const = default;
};
using ByteChanges = std::vector<ByteRun>;

template <typename T>
std::span<std::uint8_t> BytesOf(T& block) {
    static_assert(std::is_trivially_copyable_v<T>);
    return {reinterpret_cast<std::uint8_t*>(&block), sizeof(T)};
}
template <typename T>
std::span<const std::uint8_t> BytesOf(const T& block) {
    static_assert(std::is_trivially_copyable_v<T>);
    return {reinterpret_cast<const std::uint8_t*>(&block), sizeof(T)};
}

// The runs where two images of one block differ (both of the same size), in offset order.
// Changed bytes fewer than eight equal bytes apart share a run.
ByteChanges ChangesBetween(std::span<const std::uint8_t> before,
                           std::span<const std::uint8_t> after);
// Puts every run's bytes before the edit (undo) or after it (redo) into the block. Runs that do
// not lie within the block are skipped.
void ApplyChanges(std::span<std::uint8_t> block, const ByteChanges& changes, bool after);
// Whether the block holds every run's bytes after the edit (after) or before it: whether the
// edit can be taken back (or made again) on this block without touching anything it did not do.
bool ChangesFit(std::span<const std::uint8_t> block, const ByteChanges& changes, bool after);
// Two edits in a row as one: from what the older one found to what the newer one left. Bytes
// that end as they began are left out, so an edit typed back to its start comes out empty.
ByteChanges CombineChanges(const ByteChanges& older, const ByteChanges& newer);

}  // namespace vud
