#pragma once
// What a reader had to work around, for the caller to show or print. The readers themselves show
// nothing.

#include <cstdint>
#include <string>
#include <vector>

namespace vud {

enum class ReadIssueKind {
    EndsEarly,  // the file ended before a field; that field and all after keep their values
    CountAboveCapacity,  // a count larger than its table; the table's capacity was used
    CountNegative,       // a count below zero; no entries were read
    CountBelowMinimum,   // a count below the smallest usable value; the minimum was used
    UnknownVersion,      // a version field no reader knows
    OutsideData,         // an offset, run or length that points outside the data; it was cut off
    TrailingData,        // bytes after the last field the layout has; they are not read
    NotItsOwn,           // a value that contradicts where the file is (a unit file's ID)
    AboveList,           // a count above the entries the editor's pages list
};

struct ReadIssue {
    ReadIssueKind kind;
    std::uint64_t offset = 0;  // byte offset in the file where the problem was found
    std::string message;       // one line, English, without the file name
};

struct ReadReport {
    bool opened = false;    // false: the file could not be opened; nothing was read
    std::string openError;  // why it could not be opened
    std::vector<ReadIssue> issues;

    bool clean() const { return opened && issues.empty(); }
    bool endedEarly() const;
    void add(ReadIssueKind kind, std::uint64_t offset, std::string message);
};

struct SaveResult {
    bool ok = false;
    std::string error;  // why the save failed; the old file, if any, is untouched
    explicit operator bool() const { return ok; }
};

}  // namespace vud
