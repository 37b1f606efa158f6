// The filter line of the data tables window over a few columns: the input's first line is the
// filter, each further line a row (its cells separated by tabs; a numeric cell's number is its
// text read as an integer, else its length), after a few fixed rows. A filter either parses into
// terms that fit the columns or names a bad term it holds and a reason; a row matches when every
// term matches it, each term as it says (contains, equals, a range); and the filter typed in
// upper case parses and matches the same.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "core/TableQuery.h"

namespace {

using namespace vud;
using Test = FilterTerm::Test;

// The flag marks a numeric column. Text and numeric columns are mixed so that both kinds of term
// can occur, and one name contains brackets.
const std::vector<FilterColumn> kColumns = {
    {"name", false},
    {"hitPoint", true},
    {"nation", true},
    {"gradeTitle", false},
    {"groundAttackPoint[0]", true},
};
// Must stay below kColumns: both are initialized at startup in the order they are defined.
const int kColumnCount = static_cast<int>(kColumns.size());
// Counts the three fixed rows too, so the input adds at most 13.
constexpr std::size_t kMaxRows = 16;

class Row final : public FilterRow {
public:
    explicit Row(std::vector<std::string> texts) : texts_(std::move(texts)) {
        // Short rows are padded with empty cells and long ones cut, so each column index has a
        // text and a number.
        texts_.resize(kColumns.size());
        for (const std::string& text : texts_) {
            std::int64_t n = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
            // The whole cell must be a number that fits: "-5" gives -5, but "12ab" gives its
            // length 4, "Devil" gives 5 and an empty cell 0.
            numbers_.push_back(error == std::errc() && end == text.data() + text.size()
                                   ? n
                                   : static_cast<std::int64_t>(text.size()));
        }
    }
    std::string_view Text(int column) const override {
        fuzz::Check(column >= 0 && column < kColumnCount, "a term reads a cell of the row");
        return texts_[static_cast<std::size_t>(column)];
    }
    std::int64_t Number(int column) const override {
        // The range test comes first, so kColumns is not indexed with a bad column. Asking for the
        // number of a text column is a failure too.
        fuzz::Check(column >= 0 && column < kColumnCount && kColumns[column].numeric,
                    "a term reads the number of a numeric cell");
        return numbers_[static_cast<std::size_t>(column)];
    }

private:
    std::vector<std::string> texts_;
    std::vector<std::int64_t> numbers_;
};

// Changes A to Z and nothing else, whatever the locale, so the bytes of UTF-8 Korean text stay as
// they are.
std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
}

std::string AsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return out;
}

// Rank by which the terms must be sorted: number ranges 0, one text cell 1, a search through all
// cells 2. It relies on the order of Test, as any value from InRange upward other than
// AnyCellContains ranks 0.
int Cost(const FilterTerm& term) {
    return term.test == Test::AnyCellContains ? 2 : term.test >= Test::InRange ? 0 : 1;
}

// What one term says of a row, worked out the plain way.
bool TermSays(const FilterTerm& term, const Row& row) {
    // Only the cell is lowered here; the term's text is expected in lower case already, which
    // CheckTerms confirms before the rows are tried.
    const auto cell = [&](int c) { return AsciiLower(row.Text(c)); };
    switch (term.test) {
        case Test::AnyCellContains:
            for (int c = 0; c < kColumnCount; ++c) {
                if (cell(c).find(term.text) != std::string::npos) return true;
            }
            return false;
        case Test::TextContains:
            return cell(term.column).find(term.text) != std::string::npos;
        case Test::TextEquals:
            return cell(term.column) == term.text;
        case Test::TextDiffers:
            return cell(term.column) != term.text;
        case Test::InRange:
        case Test::OutOfRange:
            break;
    }
    const std::int64_t n = row.Number(term.column);
    // Both ends belong to the range. For 400 to 600, the number 450 gives true == true for InRange
    // and true == false for OutOfRange; 800 gives the opposite results.
    return (term.low <= n && n <= term.high) == (term.test == Test::InRange);
}

void CheckTerms(const RowFilter& filter) {
    fuzz::Check(filter.columnCount == kColumnCount, "a plain text looks through every column");
    for (std::size_t i = 0; i < filter.terms.size(); ++i) {
        const FilterTerm& term = filter.terms[i];
        // Equal ranks may stand side by side, so 0, 0, 1, 2 passes and 1, 0 fails.
        fuzz::Check(i == 0 || Cost(filter.terms[i - 1]) <= Cost(term), "cheaper terms first");
        if (term.test == Test::AnyCellContains) {
            fuzz::Check(term.column == -1, "a plain text has no column");
        } else {
            fuzz::Check(term.column >= 0 && term.column < kColumnCount, "a term has its column");
        }
        if (term.test == Test::InRange || term.test == Test::OutOfRange) {
            fuzz::Check(kColumns[static_cast<std::size_t>(term.column)].numeric,
                        "numbers are compared in a numeric column");
            fuzz::Check(term.low <= term.high, "a range starts at or below its end");
        } else {
            fuzz::Check(term.text == AsciiLower(term.text), "a term's text is in lower case");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Without a newline, find returns npos and the minimum turns that into the input's size: the
    // whole input is the filter and the row loop does not run.
    const std::size_t lineEnd = std::min(input.find('\n'), input.size());
    const std::string_view text = input.substr(0, lineEnd);

    std::vector<Row> rows = {
        Row({"Skeleton", "450", "Devil", "Fire Mage", "12"}),
        Row({"Knight", "800", "0", "Sword Master", "-5"}),
        Row({"해골 궁수", "520", "1", "", "9223372036854775807"}),
    };
    // A newline at the very end adds no row, while an empty line in between becomes a row of empty
    // cells.
    for (std::size_t at = lineEnd + 1; at < size && rows.size() < kMaxRows;) {
        const std::size_t end = std::min(input.find('\n', at), input.size());
        std::vector<std::string> cells;
        for (std::size_t cell = at;;) {
            // Capped at the line's end, so a tab on a later line cannot stretch the cell. A tab
            // just before the end still yields a last empty cell.
            const std::size_t tab = std::min(input.find('\t', cell), end);
            cells.emplace_back(input.substr(cell, tab - cell));
            if (tab == end) break;
            cell = tab + 1;
        }
        rows.emplace_back(std::move(cells));
        at = end + 1;
    }

    const FilterParse parse = ParseFilter(text, kColumns);
    const FilterParse upper = ParseFilter(AsciiUpper(text), kColumns);
    // Also lets the code below use upper.filter after testing parse.filter alone.
    fuzz::Check(parse.filter.has_value() == upper.filter.has_value(),
                "letter case does not make a filter good or bad");
    if (!parse.filter) {
        fuzz::Check(!parse.badTerm.empty() && text.find(parse.badTerm) != std::string_view::npos,
                    "a refused filter names a term it holds");
        fuzz::Check(!parse.reason.empty(), "a refused filter says why");
        // Compared in upper case, since badTerm is quoted as typed and the two parses saw
        // different letters.
        fuzz::Check(AsciiUpper(parse.badTerm) == upper.badTerm,
                    "the same term is refused in upper case");
        return 0;
    }
    const RowFilter& filter = *parse.filter;
    CheckTerms(filter);
    for (const Row& row : rows) {
        // Stays true when there are no terms, so a filter without terms has to match each row.
        bool all = true;
        for (const FilterTerm& term : filter.terms) {
            RowFilter one;
            one.terms = {term};
            // Carried over so that a one-term filter looking through any cell covers the same
            // columns as the full one.
            one.columnCount = filter.columnCount;
            const bool matches = one.Matches(row);
            // Terms are checked singly before the whole filter, so a failure separates a wrong
            // term from a wrong combination.
            fuzz::Check(matches == TermSays(term, row), "a term matches the rows it describes");
            all = all && matches;
        }
        fuzz::Check(filter.Matches(row) == all, "a row matches when every term matches");
        fuzz::Check(upper.filter->Matches(row) == all, "letter case does not change the rows");
    }
    return 0;
}
