// The expression of x of the data tables window's Change Selection: any text either compiles or
// is refused with a reason. A compiled expression is evaluated at a few values of x (within the
// stack it was compiled for); a constant gives the same everywhere; each result is stored as the
// cells of each integer type store it: an integer within the type's range, rounded, or clamped
// and said to be, and no integer for NaN or an infinity. The same text in upper case or between
// blanks compiles to the same values.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "core/TableQuery.h"

namespace {

using namespace vud;

constexpr double kXs[] = {0, 1, -1, 0.5, -2.5, 370, 32768, -2147483648.0, 1e300};

// The ranges of the cells' integer types: int16, int32, uint32 and the int64 of the table model.
constexpr std::pair<std::int64_t, std::int64_t> kRanges[] = {
    {-32768, 32767},
    {-2147483648LL, 2147483647LL},
    {0, 4294967295LL},
    {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()},
};

bool Same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

std::string AsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return out;
}

void CheckStored(double value) {
    for (const auto& [lowest, highest] : kRanges) {
        bool clamped = true;
        const std::optional<std::int64_t> stored = ToStoredInteger(value, lowest, highest, clamped);
        if (!std::isfinite(value)) {
            fuzz::Check(!stored && !clamped, "no integer for NaN or an infinity");
            continue;
        }
        fuzz::Check(stored && *stored >= lowest && *stored <= highest,
                    "a finite result is stored within the range");
        if (clamped) {
            fuzz::Check(*stored == lowest || *stored == highest, "a clamped result is at an end");
        } else {
            fuzz::Check(static_cast<double>(*stored) == std::round(value),
                        "a result within the range is stored rounded");
        }
    }
}

// The values of the expression at every x.
std::optional<std::vector<double>> Values(std::string_view text) {
    const ExpressionParse parse = ParseExpression(text);
    fuzz::Check(parse.expression.has_value() != !parse.reason.empty(),
                "an expression compiles or is refused with a reason");
    if (!parse.expression) return std::nullopt;
    std::vector<double> values;
    for (const double x : kXs) values.push_back(parse.expression->Evaluate(x));
    return values;
}

bool SameValues(const std::optional<std::vector<double>>& a,
                const std::optional<std::vector<double>>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    for (std::size_t i = 0; i < a->size(); ++i) {
        if (!Same((*a)[i], (*b)[i])) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::vector<double>> values = Values(text);
    if (values) {
        const bool usesX = ParseExpression(text).expression->UsesX();
        for (const double value : *values) {
            fuzz::Check(usesX || Same(value, values->front()), "a constant is the same for all x");
            CheckStored(value);
        }
    }
    fuzz::Check(SameValues(values, Values(AsciiUpper(text))), "letter case changes nothing");
    fuzz::Check(SameValues(values, Values(" " + std::string(text) + "\t")),
                "blanks around the expression change nothing");
    return 0;
}
