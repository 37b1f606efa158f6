#pragma once
// Visitors that connect the field orders of RecordFields.h to the little-endian streams, and the
// count rules shared by every reader.

#include <algorithm>
#include <cstdint>
#include <string>

#include "data/LeStream.h"
#include "data/ReadReport.h"

namespace vud::fields {

struct Reading {
    ByteReader& r;
    void value(const char*, std::int32_t& x) { r.readI32(x); }
    void value(const char*, std::uint32_t& x) { r.readU32(x); }
    void value(const char*, std::int16_t& x) { r.readI16(x); }
    template <typename T, std::size_t N>
    void array(const char* name, T (&xs)[N]) {
        for (T& x : xs) value(name, x);
    }
    template <std::size_t N>
    void text(const char*, char (&field)[N]) {
        r.readBytes(field, N);
    }
    void group(const char* name, std::int32_t (&xs)[4]) { array(name, xs); }
};

struct Writing {
    ByteWriter& w;
    void value(const char*, std::int32_t x) { w.i32(x); }
    void value(const char*, std::uint32_t x) { w.u32(x); }
    void value(const char*, std::int16_t x) { w.i16(x); }
    template <typename T, std::size_t N>
    void array(const char* name, const T (&xs)[N]) {
        for (T x : xs) value(name, x);
    }
    template <std::size_t N>
    void text(const char*, const char (&field)[N]) {
        w.bytes(field, N);
    }
    void group(const char* name, const std::int32_t (&xs)[4]) { array(name, xs); }
};

// How many entries of a table to read for a count found in a file, and how many more to skip.
struct CountPlan {
    int read = 0;
    std::int64_t skip = 0;
};

// Applies the readers' count rule: a count above the capacity reads the first `capacity` entries,
// skips the rest, and is stored as the capacity; a negative count reads nothing. The count is
// stored when it could be read; `negativeStored` is what a negative count becomes.
inline CountPlan ReadCount(ByteReader& r, std::int32_t& count, int capacity, const char* name,
                           ReadReport& report, bool keepNegative) {
    CountPlan plan;
    std::size_t at = r.position();
    std::int32_t v = 0;
    r.field(name);
    if (!r.readI32(v)) {
        // The count is missing; the stored count stays and so would the entries: read nothing.
        return plan;
    }
    if (v < 0) {
        report.add(ReadIssueKind::CountNegative, at,
                   std::string(name) + " is " + std::to_string(v) + "; no entries read");
        count = keepNegative ? v : 0;
        return plan;
    }
    if (v > capacity) {
        report.add(ReadIssueKind::CountAboveCapacity, at,
                   std::string(name) + " is " + std::to_string(v) + ", above the capacity of " +
                       std::to_string(capacity) + "; clamped");
        count = capacity;
        plan.read = capacity;
        plan.skip = std::int64_t(v) - capacity;
        return plan;
    }
    count = v;
    plan.read = v;
    return plan;
}

// Skips `entries` entries of `entrySize` bytes that lie beyond a table's capacity.
inline void SkipEntries(ByteReader& r, std::int64_t entries, std::size_t entrySize) {
    if (entries <= 0) return;
    std::uint64_t bytes = std::uint64_t(entries) * entrySize;
    r.skip(bytes > r.remaining() ? r.remaining() + 1 : std::size_t(bytes));
}

// The number of entries to write for a stored count: never more than the table holds.
inline int WriteCount(std::int32_t count, int capacity) {
    return std::clamp<std::int32_t>(count, 0, capacity);
}

}  // namespace vud::fields
