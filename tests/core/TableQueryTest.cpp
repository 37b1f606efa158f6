// The data tables window's queries: the filter line over a table's rows and the expression of x
// that rewrites a selection of numeric cells.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/TableQuery.h"

namespace vud::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// ---- Filter -------------------------------------------------------------------------------------

const std::vector<FilterColumn> kColumns = {
    {"name", false},
    {"charHanName", false},
    {"hitPoint", true},
    {"nation", true},
    {"castGold", true},
    {"gradeTitle", false},
    {"groundAttackPoint[0]", true},
};

// A row held as its shown texts and, for numeric columns, its numbers.
class Row final : public FilterRow {
public:
    // Both vectors are indexed by column number in the order of kColumns, so each needs one entry
    // per column. They are taken by value and moved in, which lets MakeRow pass braced lists.
    Row(std::vector<std::string> texts, std::vector<std::int64_t> numbers)
        : texts_(std::move(texts)), numbers_(std::move(numbers)) {}
    // The view points into texts_, so it is good only while this Row lives. at() throws on a
    // column outside the row instead of reading past the end.
    std::string_view Text(int column) const override { return texts_.at(column); }
    // For a text column this gives the 0 that MakeRow puts there to keep the positions aligned;
    // that 0 says nothing about the shown text.
    std::int64_t Number(int column) const override { return numbers_.at(column); }

private:
    std::vector<std::string> texts_;
    std::vector<std::int64_t> numbers_;
};

// The nation column shows a list name for its number.
Row MakeRow(std::string name, std::string hanName, int hitPoint, int nation, std::string nationName,
            int gold, std::string title, int attack) {
    // The order must follow kColumns. Nation is the one numeric column whose text is not its
    // number: row 0 holds the text "Devil" and the number 1, which is why nation=Devil and
    // nation=1 can be tested separately and pick the same rows.
    return Row({name, hanName, std::to_string(hitPoint), nationName, std::to_string(gold), title,
                std::to_string(attack)},
               {0, 0, hitPoint, nation, gold, 0, attack});
}

// The expected lists in the tests are indexes into this table, so inserting or reordering rows
// changes their meaning. The static is built on the first call and lives until the program ends,
// so views into its texts stay valid across tests.
const std::vector<Row>& Table() {
    static const std::vector<Row> rows = {
        MakeRow("Skeleton", "해골 전사", 450, 1, "Devil", 100, "Fire Mage", 12),
        MakeRow("Knight", "기사", 800, 0, "Human", 200, "Sword Master", 30),
        MakeRow("Skeleton Archer", "해골 궁수", 520, 1, "Devil", 150, "Archer", -5),
        MakeRow("Dragon", "드래곤", 5000, 2, "Beast", 1000, "fire mage lord", 90),
    };
    return rows;
}

// Indexes come out in ascending order, which the tests depend on because ElementsAreArray compares
// position by position. No match gives an empty list.
std::vector<int> MatchingRows(const RowFilter& filter) {
    std::vector<int> matching;
    for (std::size_t i = 0; i < Table().size(); ++i) {
        if (filter.Matches(Table()[i])) matching.push_back(static_cast<int>(i));
    }
    return matching;
}

TEST(TableQueryFilter, PicksTheRowsItAsksFor) {
    const struct {
        const char* text;
        // Expected indexes into Table(), ascending. For example, hitPoint~50 searches the digits
        // as text: "450" and "5000" contain "50" while "800" and "520" do not, giving 0 and 3.
        // Ranges include both ends, so 100..200 takes gold 100, 150 and 200, and its negation
        // leaves only row 3 with 1000.
        std::vector<int> rows;
    } cases[] = {
        {"hitPoint>500", {1, 2, 3}},
        {"hitPoint>=520", {1, 2, 3}},
        {"hitPoint<=520", {0, 2}},
        {"hitPoint<450", {}},
        {"hitPoint=800", {1}},
        {"hitPoint!=800", {0, 2, 3}},
        {"HITPOINT>+4999", {3}},
        // A numeric column with a name compares the shown text, with a number the value.
        {"nation=Devil", {0, 2}},
        {"nation=dEVIL", {0, 2}},
        {"nation!=devil", {1, 3}},
        {"nation=1", {0, 2}},
        {"nation~ev", {0, 2}},
        {"hitPoint~50", {0, 3}},
        {"charHanName~해골", {0, 2}},
        {"name=skeleton", {0}},
        {"name!=SKELETON", {1, 2, 3}},
        {"castGold 100..200", {0, 1, 2}},
        {"castGold=100..200", {0, 1, 2}},
        {"castGold!=100..200", {3}},
        {"groundAttackPoint[0] -5..12", {0, 2}},
        {"groundattackpoint[0]<0", {2}},
        // Plain text: any cell, shown text of numeric cells included.
        {"skeleton", {0, 2}},
        {"MAGE", {0, 3}},
        {"해골", {0, 2}},
        {"5000", {3}},
        {"devil", {0, 2}},
        // All terms must match, whatever their order.
        {"skeleton hitPoint>500", {2}},
        {"hitPoint>500   skeleton", {2}},
        {"nation=devil castGold 120..2000 archer", {2}},
        // Quotes keep blanks in a value or a plain text.
        {"gradeTitle~\"Fire Mage\"", {0, 3}},
        {"gradeTitle=\"fire mage\"", {0}},
        {"\"fire mage\"", {0, 3}},
        {"\"mage lord\"", {3}},
        {"\"\"", {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        const FilterParse parse = ParseFilter(c.text, kColumns);
        // ASSERT rather than EXPECT, because the next line dereferences the filter. The parser's
        // reason is printed to show why a valid line was refused.
        ASSERT_TRUE(parse.filter) << c.text << ": " << parse.reason;
        EXPECT_THAT(MatchingRows(*parse.filter), ElementsAreArray(c.rows)) << c.text;
    }
}

TEST(TableQueryFilter, BlankTextMatchesEveryRow) {
    for (const char* text : {"", "   ", " \t "}) {
        const FilterParse parse = ParseFilter(text, kColumns);
        // The quotes make a blank text visible in the failure message.
        ASSERT_TRUE(parse.filter) << '"' << text << '"';
        EXPECT_TRUE(parse.filter->Empty());
        EXPECT_THAT(MatchingRows(*parse.filter), ElementsAreArray({0, 1, 2, 3}));
    }
    // The counterpart: a filter with a term must not report itself empty, or the checks above
    // would pass with an Empty() that returns true for everything.
    EXPECT_FALSE(ParseFilter("knight", kColumns).filter->Empty());
}

TEST(TableQueryFilter, RejectsTheFirstBadTermAsTyped) {
    const struct {
        const char* text;
        // Compared whole, so it must be the term exactly as typed, quotes included. A column
        // followed by a range is one term despite the blank: "castGold 200..x" comes back
        // complete. In the last case both foo=bar and hitPoint<x are wrong, and the earlier one is
        // reported.
        const char* badTerm;
        // Only a fragment of the reason, matched as a substring, so the wording around it can
        // change without breaking the test.
        const char* reason;
    } cases[] = {
        {"hitPiont>500", "hitPiont>500", "column \"hitPiont\""},
        {"hitPoint>", "hitPoint>", "value"},
        {"name=", "name=", "value"},
        {">500", ">500", "column"},
        {"castGold 200..x", "castGold 200..x", "range"},
        {"castGold=1..x", "castGold=1..x", "range"},
        {"castGold 200..100", "castGold 200..100", "range starts above its end"},
        {"castGlod 100..200", "castGlod 100..200", "column \"castGlod\""},
        {"name 1..5", "name 1..5", "is text"},
        {"hitPoint>abc", "hitPoint>abc", "needs a number"},
        {"hitPoint<=\"5\"", "hitPoint<=\"5\"", "needs a number"},
        {"nation<Devil", "nation<Devil", "needs a number"},
        {"name<Knight", "name<Knight", "needs a number"},
        {"gradeTitle~\"Fire Mage", "gradeTitle~\"Fire Mage", "quote"},
        {"skeleton hitPoint>1 foo=bar hitPoint<x", "foo=bar", "column \"foo\""},
    };
    for (const auto& c : cases) {
        const FilterParse parse = ParseFilter(c.text, kColumns);
        EXPECT_FALSE(parse.filter) << c.text;
        EXPECT_EQ(parse.badTerm, c.badTerm) << c.text;
        EXPECT_THAT(parse.reason, HasSubstr(c.reason)) << c.text;
    }
}

// ---- Expressions --------------------------------------------------------------------------------

TEST(TableQueryExpression, Evaluates) {
    const struct {
        const char* text;
        double x;
        // Several values separate one grouping from another: 10-4-3 is 3 from the left but 9 from
        // the right, and 100/x/2 at 5 is 10 rather than 40. Floor and ceil are checked below zero
        // too, where -10/3 is about -3.33 and gives -4 and -3.
        double expected;
    } cases[] = {
        {"x*1.1", 100, 110.00000000000001},
        {"x+2", 5, 7},
        {"X*2", 3, 6},
        {".5*x", 4, 2},
        {"round(x*0.95)", 15, 14},
        {"round(x*0.95)", 10, 10},  // 9.5: half away from zero
        {"round(x*0.95)", -10, -10},
        {"Round ( x ) ", 2.5, 3},
        {"max(x,10)", 3, 10},
        {"MAX(x,10)", 30, 30},
        {"min(x, 5, 3)", 4, 3},
        {"min(x, 5, 3)", 1, 1},
        {"min(x)", 7, 7},
        {"floor(x/3)", 10, 3},
        {"floor(x/3)", -10, -4},
        {"ceil(x/3)", 10, 4},
        {"ceil(x/3)", -10, -3},
        {"-(x)", 5, -5},
        {"2×x", 4, 8},
        {"x÷4", 10, 2.5},
        {"x−1", 5, 4},
        {"−x", 5, -5},
        {"1+2*3", 0, 7},
        {"(1+2)*3", 0, 9},
        {"10-4-3", 0, 3},
        {"100/x/2", 5, 10},
        {"2*3/4", 0, 1.5},
        {"-2*-x", 3, 6},
        {"x - -1", 3, 4},
        {"+x", 3, 3},
        {"-x*2+1", 3, -5},
        {"max(x*2, round(x/3)+10) - 1", 6, 11},
        {"250", 17, 250},
    };
    for (const auto& c : cases) {
        const ExpressionParse parse = ParseExpression(c.text);
        ASSERT_TRUE(parse.expression) << c.text << ": " << parse.reason;
        // Allows a difference of a few units in the last place, since products such as 100*1.1 are
        // not exact in binary.
        EXPECT_DOUBLE_EQ(parse.expression->Evaluate(c.x), c.expected) << c.text << " at " << c.x;
    }
}

// A function call alone does not make an expression depend on x; x has to occur in it, even if
// only as an argument.
TEST(TableQueryExpression, TellsAConstantFromAFunctionOfX) {
    EXPECT_FALSE(ParseExpression("250").expression->UsesX());
    EXPECT_FALSE(ParseExpression("round(2.5) * 4").expression->UsesX());
    EXPECT_TRUE(ParseExpression("max(x, 1)").expression->UsesX());
}

// Such an expression still parses; the result shows the trouble: 3/0 is infinite and 0/0 is NaN.
// The NaN is tried as second and as first argument because plain comparisons depend on order:
// std::min(5, NaN) returns 5.
TEST(TableQueryExpression, DivisionByZeroGivesNoNumber) {
    EXPECT_TRUE(std::isinf(ParseExpression("x/0").expression->Evaluate(3)));
    EXPECT_TRUE(std::isnan(ParseExpression("x/x").expression->Evaluate(0)));
    // min and max do not drop a NaN argument for the others.
    EXPECT_TRUE(std::isnan(ParseExpression("min(5, x/x)").expression->Evaluate(0)));
    EXPECT_TRUE(std::isnan(ParseExpression("max(x/x, 5)").expression->Evaluate(0)));
}

TEST(TableQueryExpression, RejectsWithAReason) {
    // The parentheses balance, so depth is the only ground for refusing this text.
    const std::string deep = std::string(200, '(') + "x" + std::string(200, ')');
    std::string manyArguments = "min(x";
    // Gives 201 arguments in one flat, well-formed call, so this case reaches the length limit
    // without involving the nesting limit.
    for (int i = 0; i < 200; ++i) manyArguments += ",1";
    manyArguments += ")";
    const struct {
        // A std::string, unlike in the other tables, because two of the texts are built at run
        // time.
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "empty"},
        {"   ", "empty"},
        {"x)", "Unexpected \")\""},
        {"min()", "Unexpected \")\""},
        {"(x+1", "Missing \")\""},
        {"max(x, 2", "Missing \")\""},
        {"x+", "ends too soon"},
        {"foo(x)", "Unknown function \"foo\""},
        {"y+1", "Unknown name \"y\""},
        {"round x", "\"round\" needs \"(\""},
        {"round(x, 2)", "takes one value"},
        {"2x", "Unexpected \"x\""},
        {"x^2", "Unexpected \"^\""},
        {"x ≤ 1", "Unexpected \"≤\""},
        {"1..2", "Unexpected \".2\""},
        {".", "Unexpected \".\""},
        {deep, "nested too deeply"},
        {manyArguments, "too long"},
    };
    for (const auto& c : cases) {
        const ExpressionParse parse = ParseExpression(c.text);
        EXPECT_FALSE(parse.expression) << c.text;
        EXPECT_THAT(parse.reason, HasSubstr(c.reason)) << c.text;
    }
}

// ---- Stored integers ----------------------------------------------------------------------------

TEST(TableQueryStoredInteger, RoundsHalfAwayFromZeroAndClamps) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    // This maximum has no exact double: converted, it becomes 2^63, one above the range. The
    // minimum, -2^63, is exact, which is why the last case is stored without clamping.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const struct {
        double value;
        std::int64_t lowest, highest;
        std::int64_t stored;
        // Judged after rounding: 32767.4 rounds to 32767 and fits, while 32767.5 rounds to 32768
        // and is clamped although the stored number is the same.
        bool clamped;
    } cases[] = {
        {2.5, -32768, 32767, 3, false},
        {-2.5, -32768, 32767, -3, false},
        {2.4999, -32768, 32767, 2, false},
        {-0.4, -32768, 32767, 0, false},
        {32767.4, -32768, 32767, 32767, false},
        {32767.5, -32768, 32767, 32767, true},
        {40000, -32768, 32767, 32767, true},
        {-32768.5, -32768, 32767, -32768, true},
        {-40000, -32768, 32767, -32768, true},
        {-1, 0, 255, 0, true},
        {1e300, kMin, kMax, kMax, true},
        {-1e300, kMin, kMax, kMin, true},
        {-9223372036854775808.0, kMin, kMax, kMin, false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected flag, so a call that leaves it unwritten fails.
        bool clamped = !c.clamped;
        EXPECT_EQ(ToStoredInteger(c.value, c.lowest, c.highest, clamped), c.stored) << c.value;
        EXPECT_EQ(clamped, c.clamped) << c.value;
    }
}

TEST(TableQueryStoredInteger, HasNoValueForNaNOrInfinity) {
    for (double value : {std::nan(""), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()}) {
        // Starts true so that the call has to clear it even when it returns no value.
        bool clamped = true;
        EXPECT_EQ(ToStoredInteger(value, -32768, 32767, clamped), std::nullopt) << value;
        EXPECT_FALSE(clamped);
    }
}

}  // namespace
}  // namespace vud::test
