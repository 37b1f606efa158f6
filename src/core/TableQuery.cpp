/*
 * Turns two small typed languages into compiled forms that can be run repeatedly against rows and
 * values. A filter line is split into words, and each is parsed against the columns into a
 * FilterTerm holding lowered text or an int64 range; RowFilter::Matches then tests rows without
 * going back to the line. An expression is parsed by recursive descent into postfix steps, which
 * Expression::Evaluate runs on a fixed array whose limit the parser has already enforced.
 * ToStoredInteger brings such a result back to an integer within limits. Text that does not parse
 * comes back as a short reason in the result.
 */
#include "core/TableQuery.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>
#include <variant>

namespace vud {
namespace {

// ---- Text helpers -------------------------------------------------------------------------------

constexpr char Lower(char c) {
    // Only A to Z change; the bytes of other UTF-8 characters lie outside that range and pass
    // through.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Filter texts go through here once, at parse time, so matching a row only has to fold the cell's
// side.
std::string Lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = Lower(c);
    return out;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether `text` equals `lowered` (already lower case), ignoring ASCII case.
bool EqualsFolded(std::string_view text, std::string_view lowered) {
    // Folding maps one byte to one byte, so texts of different length cannot be equal; the check
    // also keeps lowered[i] in bounds.
    if (text.size() != lowered.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (Lower(text[i]) != lowered[i]) return false;
    }
    return true;
}

// Whether `text` contains `lowered` (already lower case), ignoring ASCII case. The candidates for
// the first character are found with memchr, in both cases, which is fast where they are rare.
bool ContainsFolded(std::string_view text, std::string_view lowered) {
    // Must come before lowered[0] is read.
    if (lowered.empty()) return true;
    // Without this the unsigned subtraction that gives `end` would wrap around.
    if (text.size() < lowered.size()) return false;
    const char first = lowered[0];
    const char firstUpper =
        first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first;
    const std::string_view tail = lowered.substr(1);
    const char* from = text.data();
    // With 10 bytes of text and 4 to find, the possible starts are 0 to 6 and `end` is data + 7,
    // so the tail compared at a candidate stays inside the text.
    const char* const end = text.data() + (text.size() - lowered.size()) + 1;  // last start + 1
    while (from < end) {
        auto* at = static_cast<const char*>(std::memchr(from, first, end - from));
        if (firstUpper != first) {
            // This search stops at the lower case hit, so a result here is the earlier of the two.
            const auto* upper =
                static_cast<const char*>(std::memchr(from, firstUpper, (at ? at : end) - from));
            if (upper) at = upper;
        }
        if (!at) return false;
        if (EqualsFolded({at + 1, tail.size()}, tail)) return true;
        // Moves on by one byte only, so that overlapping candidates count: "aab" in "aaab" fails
        // at 0 and matches at 1.
        from = at + 1;
    }
    return false;
}

// The whole text must be one decimal int64; blanks, trailing characters, an empty text and values
// out of range give nullopt.
std::optional<std::int64_t> ParseInteger(std::string_view text) {
    // from_chars accepts a leading minus but no plus, so one plus is dropped here. The look at the
    // next character keeps "+-5" from being read as -5.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// ---- Filter parsing -----------------------------------------------------------------------------

struct BadTerm {
    // A view into the filter line; ParseFilter copies it into a string when it returns the error.
    std::string_view term;
    std::string reason;
};

// The words of the filter line, split at blanks outside double quotes, as typed.
std::vector<std::string_view> SplitWords(std::string_view text, std::optional<BadTerm>& bad) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        bool quoted = false;
        // A quote may open in the middle of a word: gradeTitle~"Fire Mage" stays one word because
        // a blank ends it only outside quotes.
        for (; i < text.size() && (quoted || !IsBlank(text[i])); ++i) {
            if (text[i] == '"') quoted = !quoted;
        }
        words.push_back(text.substr(start, i - start));
        if (quoted) {
            bad = BadTerm{words.back(), "A quote is not closed."};
            break;
        }
    }
    return words;
}

// Drops double quotes wherever they stand, so a value cannot contain one.
std::string Unquoted(std::string_view word) {
    std::string out;
    for (char c : word) {
        if (c != '"') out += c;
    }
    return out;
}

// Where the operator of `word` starts, outside quotes; npos for none.
std::size_t FindOperator(std::string_view word) {
    bool quoted = false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '=' || c == '<' || c == '>' || c == '~') return i;
        // A lone ! is ordinary text, so "wow!" is searched for as typed.
        if (c == '!' && i + 1 < word.size() && word[i + 1] == '=') return i;
    }
    return std::string_view::npos;
}

// A word that stands for the range of the word before it: "100..200".
bool LooksLikeRange(std::string_view word) {
    // A quote or an operator rules the word out: a quoted "100..200" stays a text to search for,
    // and hitPoint=1..5 is a term of its own.
    return word.find("..") != std::string_view::npos && word.find('"') == std::string_view::npos &&
           FindOperator(word) == std::string_view::npos;
}

std::optional<int> FindColumn(std::string_view name, std::span<const FilterColumn> columns) {
    const std::string lowered = Lowered(name);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // If two columns share a name, the first one is taken.
        if (EqualsFolded(columns[i].name, lowered)) return static_cast<int>(i);
    }
    return std::nullopt;
}

enum class Operator { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, Contains };

// The operator at the start of `text` and its length.
std::pair<Operator, std::size_t> ReadOperator(std::string_view text) {
    // The order matters: two-character spellings stand before their one-character prefixes. With <
    // first, "<=5" would be read as < with the value "=5".
    static constexpr std::pair<std::string_view, Operator> kOperators[] = {
        {"!=", Operator::NotEqual}, {"<=", Operator::LessOrEqual}, {">=", Operator::GreaterOrEqual},
        {"==", Operator::Equal},    {"<", Operator::Less},         {">", Operator::Greater},
        {"~", Operator::Contains},  {"=", Operator::Equal}};
    for (const auto& [spelling, op] : kOperators) {
        if (text.starts_with(spelling)) return {op, spelling.size()};
    }
    return {Operator::Equal, 1};  // not reached: the word has an operator here
}

// A comparison of numbers as a range test: n < v is "outside v..max", n > v "outside min..v".
void SetComparison(FilterTerm& term, Operator op, std::int64_t value) {
    const bool inside =
        op == Operator::Equal || op == Operator::LessOrEqual || op == Operator::GreaterOrEqual;
    // So !=500 becomes outside 500..500, and <=500 inside min..500. Testing < and > from the
    // outside keeps v itself as the bound; no v-1 or v+1 is computed, which could overflow at the
    // ends of int64.
    term.test = inside ? FilterTerm::Test::InRange : FilterTerm::Test::OutOfRange;
    term.low = op == Operator::LessOrEqual || op == Operator::Greater
                   ? std::numeric_limits<std::int64_t>::min()
                   : value;
    term.high = op == Operator::GreaterOrEqual || op == Operator::Less
                    ? std::numeric_limits<std::int64_t>::max()
                    : value;
}

// Fills low..high of `term` from "lo..hi"; the reason when it is no range.
std::optional<std::string> ReadRange(std::string_view text, FilterTerm& term) {
    // Callers have already found ".." in the text, so `dots` is not tested for npos. The split is
    // at the first pair: "1..2..3" leaves "2..3" as the upper end, which ParseInteger rejects.
    const std::size_t dots = text.find("..");
    const auto low = ParseInteger(text.substr(0, dots));
    const auto high = ParseInteger(text.substr(dots + 2));
    if (!low || !high) return "A range is two whole numbers, as in 100..200.";
    if (*low > *high) return "The range starts above its end.";
    term.low = *low;
    term.high = *high;
    return std::nullopt;
}

// The term of a word with an operator at `at`.
std::variant<FilterTerm, std::string> ParseComparison(std::string_view word, std::size_t at,
                                                      std::span<const FilterColumn> columns) {
    const std::string_view name = word.substr(0, at);
    const auto [op, length] = ReadOperator(word.substr(at));
    const std::string_view opText = word.substr(at, length);
    if (name.empty()) return "No column before " + Quoted(opText) + ".";
    const auto column = FindColumn(name, columns);
    if (!column) return "No column " + Quoted(name) + ".";
    const std::string_view raw = word.substr(at + length);
    // Tests the raw text, so a value typed as "" passes, and = then matches cells whose text is
    // empty.
    if (raw.empty()) return "No value after " + Quoted(opText) + ".";
    // Quotes force a text comparison even on a numeric column: hitPoint="500" compares the shown
    // text, and hitPoint>"500" is refused below.
    const bool quoted = raw.find('"') != std::string_view::npos;
    const std::string value = Unquoted(raw);
    const bool numeric = columns[*column].numeric;
    // An integer beyond int64 fails here too. On a numeric column = and != then fall back to
    // comparing text, while the ordering operators report an error.
    const auto parsed = ParseInteger(value);
    const bool isNumber = !quoted && parsed.has_value();
    const std::int64_t number = parsed.value_or(0);

    FilterTerm term;
    term.column = *column;
    using T = FilterTerm::Test;
    if (op == Operator::Contains) {
        term.test = T::TextContains;
        term.text = Lowered(value);
    } else if (numeric && !quoted && value.find("..") != std::string::npos &&
               (op == Operator::Equal || op == Operator::NotEqual)) {
        if (auto reason = ReadRange(value, term)) return *reason;
        // ReadRange sets only the bounds; the operator picks the side, so !=100..200 accepts 99
        // and 201 but not 100.
        term.test = op == Operator::Equal ? T::InRange : T::OutOfRange;
    } else if (op == Operator::Equal || op == Operator::NotEqual) {
        if (numeric && isNumber) {
            SetComparison(term, op, number);
        } else {
            term.test = op == Operator::Equal ? T::TextEquals : T::TextDiffers;
            term.text = Lowered(value);
        }
    } else {
        if (!numeric) return Quoted(opText) + " needs a number, and " + Quoted(name) + " is text.";
        if (!isNumber) return Quoted(opText) + " needs a number, not " + Quoted(value) + ".";
        SetComparison(term, op, number);
    }
    return term;
}

// How much a term costs per row, for ordering: numbers, then one cell's text, then every cell.
int Cost(const FilterTerm& term) {
    using T = FilterTerm::Test;
    // Relies on the order of FilterTerm::Test: the two range tests must stay last for >= to single
    // them out.
    return term.test == T::AnyCellContains ? 2 : term.test >= T::InRange ? 0 : 1;
}

// `columnCount` matters only to AnyCellContains. The range tests read row.Number, and ParseFilter
// creates them only for columns marked numeric.
bool TermMatches(const FilterTerm& term, const FilterRow& row, int columnCount) {
    using T = FilterTerm::Test;
    switch (term.test) {
        case T::AnyCellContains:
            for (int c = 0; c < columnCount; ++c) {
                if (ContainsFolded(row.Text(c), term.text)) return true;
            }
            return false;
        case T::TextContains:
            return ContainsFolded(row.Text(term.column), term.text);
        case T::TextEquals:
            return EqualsFolded(row.Text(term.column), term.text);
        case T::TextDiffers:
            return !EqualsFolded(row.Text(term.column), term.text);
        case T::InRange:
        case T::OutOfRange:
            break;
    }
    const std::int64_t n = row.Number(term.column);
    // Comparing the range result with the wanted one serves both tests. For hitPoint>500, kept as
    // outside min..500, n = 600 gives false == false and matches; n = 500 gives true == false and
    // does not.
    return (term.low <= n && n <= term.high) == (term.test == T::InRange);
}

}  // namespace

bool RowFilter::Matches(const FilterRow& row) const {
    // Stops at the first term that fails, so a cheap number test at the front can spare the text
    // searches behind it.
    for (const FilterTerm& term : terms) {
        if (!TermMatches(term, row, columnCount)) return false;
    }
    return true;
}

FilterParse ParseFilter(std::string_view text, std::span<const FilterColumn> columns) {
    std::optional<BadTerm> bad;
    const std::vector<std::string_view> words = SplitWords(text, bad);
    RowFilter filter;
    filter.columnCount = static_cast<int>(columns.size());
    // An unclosed quote has already set `bad`, and then no word is parsed; otherwise the first bad
    // term ends the loop.
    for (std::size_t i = 0; i < words.size() && !bad; ++i) {
        const std::string_view word = words[i];
        // The operator is looked for first, so in "nation=Devil 100..200" the second word is not
        // taken as a range of the first.
        const std::size_t at = FindOperator(word);
        if (at != std::string_view::npos) {
            auto parsed = ParseComparison(word, at, columns);
            if (auto* reason = std::get_if<std::string>(&parsed)) {
                bad = BadTerm{word, std::move(*reason)};
            } else {
                filter.terms.push_back(std::move(std::get<FilterTerm>(parsed)));
            }
        } else if (i + 1 < words.size() && LooksLikeRange(words[i + 1])) {
            // "column lo..hi": the term runs from this word to the end of the next, as typed.
            const std::string_view range = words[++i];
            // Both words point into the same text, so this pointer difference also covers the
            // blanks between them.
            const std::string_view term(word.data(), range.data() + range.size() - word.data());
            const auto column = FindColumn(word, columns);
            // Column -1 is only a placeholder: when the name is unknown the term is reported as
            // bad and not added.
            FilterTerm parsed{FilterTerm::Test::InRange, column.value_or(-1), {}, 0, 0};
            if (!column) {
                bad = BadTerm{term, "No column " + Quoted(word) + "."};
            } else if (!columns[*column].numeric) {
                bad = BadTerm{term, "A range needs numbers, and " + Quoted(word) + " is text."};
            } else if (auto reason = ReadRange(range, parsed)) {
                bad = BadTerm{term, std::move(*reason)};
            } else {
                filter.terms.push_back(std::move(parsed));
            }
        } else if (std::string plain = Unquoted(word); !plain.empty()) {
            // A word of nothing but quotes adds no term, since an empty text would be found in any
            // cell.
            filter.terms.push_back({FilterTerm::Test::AnyCellContains, -1, Lowered(plain), 0, 0});
        }
    }
    // One bad term discards the whole filter, including the terms already parsed.
    if (bad) return {std::nullopt, std::string(bad->term), std::move(bad->reason)};
    // All terms must match, so their order affects the cost but not the result; terms of equal
    // cost stay as typed.
    std::stable_sort(filter.terms.begin(), filter.terms.end(),
                     [](const FilterTerm& a, const FilterTerm& b) { return Cost(a) < Cost(b); });
    return {std::move(filter), {}, {}};
}

// ---- Expressions --------------------------------------------------------------------------------

namespace {

using Op = Expression::Step::Op;

// Thrown by Fail and caught in ParseExpression, so the recursive methods need no error results.
struct ExpressionError {
    std::string reason;
};

// Recursive descent over the text, emitting the steps in postfix order as it goes.
class ExpressionParser {
public:
    explicit ExpressionParser(std::string_view text) : text_(text) {}

    // Parsing keeps one token of lookahead: each grammar method expects its first token in token_
    // and leaves there the first token it did not use.
    std::vector<Expression::Step> Parse() {
        Next();
        if (token_ == Token::End) Fail("The expression is empty.");
        Sum();
        // Sum stops at a token it cannot use, so leftovers such as the x in "2x" are caught here.
        if (token_ != Token::End) Unexpected();
        return std::move(steps_);
    }

private:
    enum class Token { Number, Name, Plus, Minus, Times, Divide, Open, Close, Comma, End };
    // Bounds the recursion, and with it the call stack, for long runs of parentheses or signs.
    static constexpr int kNestingLimit = 100;

    [[noreturn]] static void Fail(std::string reason) { throw ExpressionError{std::move(reason)}; }
    [[noreturn]] static void Unexpected(std::string_view text) {
        Fail("Unexpected " + Quoted(text) + ".");
    }
    [[noreturn]] void Unexpected() const {
        if (token_ == Token::End) Fail("The expression ends too soon.");
        Unexpected(tokenText_);
    }

    // Reads one token and moves pos_ past it. At the end of the text the length is 0, so a further
    // call gives End again.
    void Next() {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
        const std::string_view rest = text_.substr(pos_);
        std::size_t length = 1;
        if (rest.empty()) {
            token_ = Token::End;
            length = 0;
        } else if (const char c = rest[0]; (c >= '0' && c <= '9') || c == '.') {
            const auto digits = [&](std::size_t from) {
                while (from < rest.size() && rest[from] >= '0' && rest[from] <= '9') ++from;
                return from;
            };
            // For "1.5" the first scan stops at 1, sees the dot and the second ends at 3; for ".5"
            // the first stops at 0. Exponents are not taken: "1e5" gives the number 1, then the
            // name e5.
            length = digits(0);
            if (length < rest.size() && rest[length] == '.') length = digits(length + 1);
            token_ = Token::Number;
            // A lone dot passes the scan but is no number, and a value too large for a double is
            // out of range; both end up as unexpected text.
            const auto result = std::from_chars(rest.data(), rest.data() + length, number_);
            if (result.ec != std::errc() || result.ptr != rest.data() + length) {
                Unexpected(rest.substr(0, length));
            }
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            // The cast is needed because isalnum is undefined for negative values, which the bytes
            // of UTF-8 text can have as plain char.
            while (length < rest.size() && std::isalnum(static_cast<unsigned char>(rest[length]))) {
                ++length;
            }
            token_ = Token::Name;
        } else if (rest.starts_with("×") || rest.starts_with("÷") || rest.starts_with("−")) {
            token_ = rest.starts_with("×")   ? Token::Times
                     : rest.starts_with("÷") ? Token::Divide
                                             : Token::Minus;
            // Lengths are in UTF-8 bytes: three for the minus sign U+2212, two for × and ÷.
            length = rest.starts_with("−") ? 3 : 2;
        } else {
            const std::string_view singles = "+-*/(),";
            const std::size_t kind = singles.find(c);
            if (kind == std::string_view::npos) {
                // Quote the whole UTF-8 character.
                const auto lead = static_cast<unsigned char>(c);
                length = std::min<std::size_t>(lead >= 0xF0   ? 4
                                               : lead >= 0xE0 ? 3
                                               : lead >= 0xC0 ? 2
                                                              : 1,
                                               rest.size());
                Unexpected(rest.substr(0, length));
            }
            // Must stay in the same order as the characters of `singles`, whose index picks the
            // token.
            constexpr Token kSingles[] = {Token::Plus, Token::Minus, Token::Times, Token::Divide,
                                          Token::Open, Token::Close, Token::Comma};
            token_ = kSingles[kind];
        }
        tokenText_ = rest.substr(0, length);
        pos_ += length;
    }

    // Follows how many values Evaluate will have on its stack after this step. Operands add one,
    // binary operators take one off, min and max of n values take off n - 1, and the other steps
    // leave it alone: max(x,10) goes 1, 2, then back to 1.
    void Emit(Op op, int count = 0, double value = 0) {
        steps_.push_back({op, count, value});
        if (op == Op::Push || op == Op::X) ++depth_;
        if (op == Op::Add || op == Op::Subtract || op == Op::Multiply || op == Op::Divide) --depth_;
        if (op == Op::Min || op == Op::Max) depth_ -= count - 1;
        // Nesting is not the only way here: min with 129 plain numbers pushes all of them before
        // its own step.
        if (depth_ > Expression::kStackLimit) Fail("The expression is too long.");
    }

    // Callers lower nesting_ again when the inner part is done; a failure throws and abandons the
    // parser, so it needs no unwinding.
    void Enter() {
        if (++nesting_ > kNestingLimit) Fail("The expression is nested too deeply.");
    }

    void Sum() {
        Product();
        while (token_ == Token::Plus || token_ == Token::Minus) {
            const Op op = token_ == Token::Plus ? Op::Add : Op::Subtract;
            Next();
            Product();
            // Emitting after each right side makes chains run left to right: 8-3-2 becomes 8 3 - 2
            // - and gives 3.
            Emit(op);
        }
    }

    // Sum calls this for each of its operands, which is what gives * and / precedence: 1+2*3
    // becomes 1 2 3 * +.
    void Product() {
        Unary();
        while (token_ == Token::Times || token_ == Token::Divide) {
            const Op op = token_ == Token::Times ? Op::Multiply : Op::Divide;
            Next();
            Unary();
            Emit(op);
        }
    }

    // A sign binds tighter than * and /, and signs may repeat: --x emits X, Negate, Negate. A plus
    // emits nothing but still counts as nesting.
    void Unary() {
        if (token_ != Token::Plus && token_ != Token::Minus) return Primary();
        const bool negate = token_ == Token::Minus;
        Enter();
        Next();
        Unary();
        if (negate) Emit(Op::Negate);
        --nesting_;
    }

    void Primary() {
        if (token_ == Token::Number) {
            // Emit comes before Next, which may overwrite number_ with the following number.
            Emit(Op::Push, 0, number_);
            return Next();
        }
        if (token_ == Token::Open) {
            Enter();
            Next();
            Sum();
            Close();
            --nesting_;
            return;
        }
        if (token_ != Token::Name) Unexpected();
        const std::string name = Lowered(tokenText_);
        if (name == "x") {
            Emit(Op::X);
            return Next();
        }
        static constexpr std::pair<std::string_view, Op> kFunctions[] = {{"round", Op::Round},
                                                                         {"floor", Op::Floor},
                                                                         {"ceil", Op::Ceil},
                                                                         {"min", Op::Min},
                                                                         {"max", Op::Max}};
        const auto* function = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                                            [&](const auto& f) { return f.first == name; });
        // Taken before Next replaces tokenText_ with the token after the name.
        const std::string quotedName = Quoted(tokenText_);
        Next();
        if (function == std::end(kFunctions)) {
            Fail(token_ == Token::Open ? "Unknown function " + quotedName + "."
                                       : "Unknown name " + quotedName + "; the variable is x.");
        }
        if (token_ != Token::Open) Fail(quotedName + " needs \"(\" after it.");
        Enter();
        Next();
        // Each argument is a full sum that leaves one value on the stack; `count` tells the step
        // how many to combine.
        Sum();
        int count = 1;
        while (token_ == Token::Comma) {
            Next();
            Sum();
            ++count;
        }
        const Op op = function->second;
        if (count > 1 && op != Op::Min && op != Op::Max) Fail(quotedName + " takes one value.");
        Close();
        --nesting_;
        Emit(op, count);
    }

    void Close() {
        if (token_ == Token::End) Fail("Missing \")\".");
        if (token_ != Token::Close) Unexpected();
        Next();
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    Token token_ = Token::End;
    std::string_view tokenText_;
    double number_ = 0;
    std::vector<Expression::Step> steps_;
    int depth_ = 0;
    int nesting_ = 0;
};

}  // namespace

ExpressionParse ParseExpression(std::string_view text) {
    try {
        // The steps hold numbers and no views, so the Expression does not depend on `text`
        // afterwards.
        return {Expression(ExpressionParser(text).Parse()), {}};
    } catch (const ExpressionError& error) {
        return {std::nullopt, error.reason};
    }
}

// Makes no checks of its own: it relies on the parser for at least one step, for operands ahead of
// their operators and for a depth within kStackLimit. With x = 100, round(x*0.95) pushes 100 and
// 0.95, multiplies them to about 95 and rounds to 95.
double Expression::Evaluate(double x) const {
    double stack[kStackLimit];
    int top = -1;
    for (const Step& step : steps_) {
        switch (step.op) {
            case Op::Push:
                stack[++top] = step.value;
                break;
            case Op::X:
                stack[++top] = x;
                break;
            case Op::Add:
            case Op::Subtract:
            case Op::Multiply:
            case Op::Divide: {
                // The right operand is on top; the left one below it is overwritten with the
                // result.
                const double b = stack[top--];
                double& a = stack[top];
                a = step.op == Op::Add        ? a + b
                    : step.op == Op::Subtract ? a - b
                    : step.op == Op::Multiply ? a * b
                                              : a / b;
                break;
            }
            case Op::Negate:
            case Op::Round:
            case Op::Floor:
            case Op::Ceil: {
                double& a = stack[top];
                a = step.op == Op::Negate  ? -a
                    : step.op == Op::Round ? std::round(a)
                    : step.op == Op::Floor ? std::floor(a)
                                           : std::ceil(a);
                break;
            }
            case Op::Min:
            case Op::Max: {
                // The arguments lie side by side, the first one lowest. Dropping count - 1 makes
                // its slot the result while the others are still readable above: for min(3,1,2)
                // `best` goes from 3 to 1 and stays there.
                top -= step.count - 1;
                double& best = stack[top];
                for (int i = 1; i < step.count; ++i) {
                    // Once `best` is NaN both comparisons are false, so a later number cannot
                    // replace it.
                    const double v = stack[top + i];
                    // A NaN argument (a division by zero) makes the result NaN.
                    if (std::isnan(v) || (step.op == Op::Min ? v < best : v > best)) best = v;
                }
                break;
            }
        }
    }
    return stack[0];
}

bool Expression::UsesX() const {
    return std::any_of(steps_.begin(), steps_.end(),
                       [](const Step& step) { return step.op == Step::Op::X; });
}

std::optional<std::int64_t> ToStoredInteger(double value, std::int64_t lowest, std::int64_t highest,
                                            bool& clamped) {
    // Set first, so that it is false when nullopt is returned as well.
    clamped = false;
    if (!std::isfinite(value)) return std::nullopt;
    const double rounded = std::round(value);
    constexpr double kTwoTo63 = 9223372036854775808.0;  // one past the largest int64
    // Must precede the cast, which is undefined for a double outside int64. The two comparisons
    // differ because -2^63 is an int64 and 2^63 is not.
    if (rounded >= kTwoTo63 || rounded < -kTwoTo63) {
        clamped = true;
        return rounded > 0 ? highest : lowest;
    }
    const auto stored = static_cast<std::int64_t>(rounded);
    // With limits 0..100, 100.4 rounds to 100 and is not clamped; 100.5 rounds to 101 and comes
    // back as 100 with `clamped` set. std::clamp needs lowest <= highest.
    clamped = stored < lowest || stored > highest;
    return std::clamp(stored, lowest, highest);
}

}  // namespace vud
