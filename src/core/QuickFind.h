#pragma once
// Quick find: which records match what the user types. Matching ignores letter case (ASCII) and
// blanks, and takes Korean as typed (a syllable or a prefix of a word is part of the text).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vud {

// One record that can be found, by its texts (names, titles, numbers) and its tags ("key:k",
// "icon:12"), each kept in the form NormalizeForFind gives.
struct FindItem {
    std::vector<std::string> keys;
    std::vector<std::string> tags;
};

// ASCII letters in lower case, blanks left out.
std::string NormalizeForFind(std::string_view text);

// The items that match a query, best first: a text equal to it, then one starting with it, then
// one with a word (after '_', '.', '/', '-') starting with it, then one containing it; in item
// order within each. A query of the form "name:value" ("key:K", "icon:12") matches the items with
// that tag only. At most `limit` indices.
std::vector<std::size_t> FindItems(const std::vector<FindItem>& items, std::string_view query,
                                   std::size_t limit);

}  // namespace vud
