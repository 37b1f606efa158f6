/*
 * Finds the byte runs in which two images of a block differ, then replays, checks or merges them.
 * ChangesBetween builds the runs; ApplyChanges and ChangesFit pick one side of each run by the
 * same flag, so a caller can test a block before writing to it. CombineChanges works byte by byte
 * in an offset-ordered map, from which RunsOf rebuilds sorted runs.
 */
#include "core/BlockChanges.h"

#include <algorithm>
#include <map>
#include <utility>

namespace vud {

namespace {

// Changes at offsets 0 and 8 share a run, with seven equal bytes between them; changes at 0 and 9
// do not.
constexpr std::size_t kJoinGap = 8;

// Runs from changed bytes by offset, each with its byte before and after.
ByteChanges RunsOf(const std::map<std::size_t, std::pair<std::uint8_t, std::uint8_t>>& bytes) {
    ByteChanges runs;
    for (const auto& [offset, values] : bytes) {
        // This also drops the equal gap bytes that ChangesBetween stored, so runs rebuilt here
        // hold changed bytes only.
        if (values.first == values.second) continue;
        if (runs.empty() || runs.back().offset + runs.back().after.size() != offset)
            runs.push_back({offset, {}, {}});
        runs.back().before.push_back(values.first);
        runs.back().after.push_back(values.second);
    }
    return runs;
}

}  // namespace

ByteChanges ChangesBetween(std::span<const std::uint8_t> before,
                           std::span<const std::uint8_t> after) {
    ByteChanges runs;
    const std::size_t size = std::min(before.size(), after.size());
    std::size_t i = 0;
    while (i < size) {
        const auto [b, a] = std::mismatch(before.begin() + static_cast<std::ptrdiff_t>(i),
                                          before.begin() + static_cast<std::ptrdiff_t>(size),
                                          after.begin() + static_cast<std::ptrdiff_t>(i));
        const auto start = static_cast<std::size_t>(b - before.begin());
        if (start >= size) break;
        // The run goes on while the next changed byte is near.
        std::size_t end = start + 1;
        std::size_t equal = 0;
        for (std::size_t j = end; j < size && equal < kJoinGap; ++j) {
            if (before[j] != after[j]) {
                // Only a changed byte moves the end, so equal bytes after the last change stay out
                // of the run.
                end = j + 1;
                equal = 0;
            } else {
                ++equal;
            }
        }
        runs.push_back({start,
                        {before.begin() + static_cast<std::ptrdiff_t>(start),
                         before.begin() + static_cast<std::ptrdiff_t>(end)},
                        {after.begin() + static_cast<std::ptrdiff_t>(start),
                         after.begin() + static_cast<std::ptrdiff_t>(end)}});
        i = end;
    }
    return runs;
}

void ApplyChanges(std::span<std::uint8_t> block, const ByteChanges& changes, bool after) {
    for (const ByteRun& run : changes) {
        const std::vector<std::uint8_t>& bytes = after ? run.after : run.before;
        // Testing the offset first keeps the subtraction from wrapping below zero.
        if (run.offset > block.size() || bytes.size() > block.size() - run.offset) continue;
        std::copy(bytes.begin(), bytes.end(),
                  block.begin() + static_cast<std::ptrdiff_t>(run.offset));
    }
}

// Gap bytes inside a run must match too, since ApplyChanges would overwrite them. An empty list
// fits every block.
bool ChangesFit(std::span<const std::uint8_t> block, const ByteChanges& changes, bool after) {
    return std::all_of(changes.begin(), changes.end(), [&](const ByteRun& run) {
        const std::vector<std::uint8_t>& bytes = after ? run.after : run.before;
        return run.offset <= block.size() && bytes.size() <= block.size() - run.offset &&
               std::equal(bytes.begin(), bytes.end(),
                          block.begin() + static_cast<std::ptrdiff_t>(run.offset));
    });
}

ByteChanges CombineChanges(const ByteChanges& older, const ByteChanges& newer) {
    std::map<std::size_t, std::pair<std::uint8_t, std::uint8_t>> bytes;
    for (const ByteRun& run : older) {
        for (std::size_t k = 0; k < run.after.size(); ++k)
            bytes[run.offset + k] = {run.before[k], run.after[k]};
    }
    for (const ByteRun& run : newer) {
        for (std::size_t k = 0; k < run.after.size(); ++k) {
            // Where the older edit changed the byte, it began as the older edit found it.
            const auto [it, added] = bytes.try_emplace(run.offset + k, run.before[k], run.after[k]);
            // Keeps the older before-value: 1 to 2, then 2 to 5, becomes 1 to 5; 2 back to 1
            // becomes 1 to 1, which RunsOf drops.
            if (!added) it->second.second = run.after[k];
        }
    }
    return RunsOf(bytes);
}

}  // namespace vud
