#pragma once
// Queries of the data tables window: the filter line that narrows a table to the rows it asks
// for ("hitPoint>500 nation=Devil"), and the expression of x that rewrites the selected numeric
// cells in one go ("round(x*0.95)", "max(x,10)", or a plain number to set them all).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vud {

// ---- Filter -------------------------------------------------------------------------------------
//
// Terms separated by blanks; a row must match all of them.
//   column op value   op: = != < <= > >= ~ (contains), no blanks around it ("hitPoint>500");
//                     the value may be double-quoted to hold blanks (gradeTitle~"Fire Mage")
//   column lo..hi     inclusive range of a numeric column, also written column=lo..hi;
//                     column!=lo..hi asks for the numbers outside it
//   text              any cell of the row contains the text
// Column names and texts compare ASCII case-insensitively; other UTF-8 compares as bytes. On a
// numeric column an integer value compares the cells' numbers; any other value compares the
// cells' shown text (nation=Devil), which allows only =, != and ~.

struct FilterColumn {
    std::string name;
    bool numeric = false;  // the cells have integer values
};

// What the filter asks of one row.
class FilterRow {
public:
    virtual std::string_view Text(int column) const = 0;  // the cell as shown (UTF-8)
    virtual std::int64_t Number(int column) const = 0;    // the cell's integer value (numeric)

protected:
    ~FilterRow() = default;
};

// One parsed term.
struct FilterTerm {
    enum class Test : std::uint8_t {
        AnyCellContains,  // plain text: some cell's text contains `text`
        TextContains,
        TextEquals,
        TextDiffers,
        InRange,     // low <= number <= high; also =, <= and >= of one number
        OutOfRange,  // !=, < and > of one number: hitPoint>500 is outside min..500
    };
    Test test = Test::AnyCellContains;
    int column = -1;   // -1 for AnyCellContains
    std::string text;  // ASCII lower case
    std::int64_t low = 0;
    std::int64_t high = 0;
};

struct RowFilter {
    std::vector<FilterTerm> terms;  // cheapest first; empty: every row matches
    int columnCount = 0;            // the cells a plain text term looks through

    bool Matches(const FilterRow& row) const;
    bool Empty() const { return terms.empty(); }
};

struct FilterParse {
    std::optional<RowFilter> filter;  // nullopt on the first bad term
    std::string badTerm;              // that term as typed
    std::string reason;               // why, as a short sentence
};

FilterParse ParseFilter(std::string_view text, std::span<const FilterColumn> columns);

// ---- Expression of x ----------------------------------------------------------------------------
//
// Numbers (12, 1.5, .5), x (or X), + - * / and × ÷ −, unary minus and plus, parentheses, and the
// functions round (half away from zero), floor, ceil, min and max (one argument or more). Blanks
// may stand anywhere between these.

struct ExpressionParse;
ExpressionParse ParseExpression(std::string_view text);

class Expression {
public:
    // The compiled form: steps of a stack machine, in postfix order.
    struct Step {
        enum class Op : std::uint8_t {
            Push,
            X,
            Add,
            Subtract,
            Multiply,
            Divide,
            Negate,
            Round,
            Floor,
            Ceil,
            Min,
            Max,
        };
        Op op = Op::Push;
        int count = 0;     // Min, Max: how many arguments
        double value = 0;  // Push
    };
    static constexpr int kStackLimit = 128;  // values on the stack at once

    double Evaluate(double x) const;  // NaN or infinite after a division by zero
    bool UsesX() const;               // false: a constant, the same for every cell

private:
    friend ExpressionParse ParseExpression(std::string_view text);
    explicit Expression(std::vector<Step> steps) : steps_(std::move(steps)) {}

    std::vector<Step> steps_;
};

struct ExpressionParse {
    std::optional<Expression> expression;  // nullopt when the text is not an expression
    std::string reason;                    // why not, as a short sentence
};

// The stored integer for an expression's result: rounded to the nearest integer (half away from
// zero) and clamped to lowest..highest, setting `clamped` when that moved it. nullopt for NaN and
// infinities.
std::optional<std::int64_t> ToStoredInteger(double value, std::int64_t lowest, std::int64_t highest,
                                            bool& clamped);

}  // namespace vud
