/*
 * Collects a reader's issues in the order they are added and tells whether one of them says the
 * file ended early.
 */
#include "data/ReadReport.h"

#include <algorithm>

namespace vud {

bool ReadReport::endedEarly() const {
    return std::any_of(issues.begin(), issues.end(),
                       [](const ReadIssue& i) { return i.kind == ReadIssueKind::EndsEarly; });
}

void ReadReport::add(ReadIssueKind kind, std::uint64_t offset, std::string message) {
    issues.push_back(ReadIssue{kind, offset, std::move(message)});
}

}  // namespace vud
