/*
 * Ranks items against a typed query by plain text search. The query is normalized here, but keys
 * and tags are compared as they stand, so they must already have been through NormalizeForFind. A
 * tag query takes a separate path that needs an exact tag and does no ranking.
 */
#include "core/QuickFind.h"

#include <algorithm>
#include <array>

namespace vud {

std::string NormalizeForFind(std::string_view text) {
    std::string normal;
    normal.reserve(text.size());
    for (const char c : text) {
        if (c == ' ' || c == '\t') continue;
        normal += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return normal;
}

namespace {

// 0 equal, 1 starts with, 2 a word starts with, 3 contains; 4 no match.
int MatchRank(const std::string& key, const std::string& query) {
    const std::size_t at = key.find(query);
    if (at == std::string::npos) return 4;
    if (at == 0) return key.size() == query.size() ? 0 : 1;
    // Later occurrences are tried too, since the first may lie inside a word: "arch" in
    // "h_search_archer" is found at 4 after 'e', then at 9 after '_', giving 2. Position 0 has
    // returned above, so from - 1 is valid.
    for (std::size_t from = at; from != std::string::npos; from = key.find(query, from + 1)) {
        const char before = key[from - 1];
        if (before == '_' || before == '.' || before == '/' || before == '-') return 2;
    }
    return 3;
}

bool IsTagQuery(const std::string& query) {
    const std::size_t colon = query.find(':');
    return colon != std::string::npos && colon > 0 && colon + 1 < query.size() &&
           std::all_of(query.begin(), query.begin() + static_cast<std::ptrdiff_t>(colon),
                       [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

std::vector<std::size_t> FindItems(const std::vector<FindItem>& items, std::string_view query,
                                   std::size_t limit) {
    const std::string q = NormalizeForFind(query);
    std::vector<std::size_t> found;
    if (q.empty() || limit == 0) return found;
    if (IsTagQuery(q)) {
        for (std::size_t i = 0; i < items.size() && found.size() < limit; ++i) {
            const auto& tags = items[i].tags;
            if (std::find(tags.begin(), tags.end(), q) != tags.end()) found.push_back(i);
        }
        return found;
    }
    // One bucket for each rank from 0 to 3 keeps item order within a rank. The limit waits until
    // all items are ranked, because the last one may be the best match.
    std::array<std::vector<std::size_t>, 4> ranked;
    for (std::size_t i = 0; i < items.size(); ++i) {
        int best = 4;
        for (const std::string& key : items[i].keys) best = std::min(best, MatchRank(key, q));
        if (best < 4) ranked[static_cast<std::size_t>(best)].push_back(i);
    }
    for (const auto& rank : ranked) {
        for (std::size_t i : rank) {
            if (found.size() == limit) return found;
            found.push_back(i);
        }
    }
    return found;
}

}  // namespace vud
