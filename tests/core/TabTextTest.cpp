// Tab-separated text: rows read within limits, what a text is, cells written with the quotes they
// need, and text fields as cells with their escapes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <tuple>
#include <vector>

#include "core/TabText.h"
#include "data/Cp949.h"

namespace vud::test {
namespace {

using ::testing::HasSubstr;
using namespace std::string_literals;
using Rows = std::vector<std::vector<std::string>>;

// Everything a reader gives: the rows, the line each begins on, and the error it stopped at.
struct ReadAll {
    Rows rows;
    std::vector<std::size_t> lines;
    // Empty when the text was read to its end without a problem.
    std::optional<TabTextError> error;
    bool operator==(const ReadAll& o) const {
        // Errors are compared field by field through tuples. Two absent errors are equal, and an
        // absent one never equals a present one.
        const auto place = [](const std::optional<TabTextError>& e) {
            return e ? std::optional(std::tuple(e->line, e->cell, e->problem, e->message))
                     : std::nullopt;
        };
        return rows == o.rows && lines == o.lines && place(error) == place(o.error);
    }
};

ReadAll Read(TabTextReader& reader) {
    ReadAll all;
    TabRecord record;
    while (reader.Next(record)) {
        all.rows.push_back(record.cells);
        all.lines.push_back(record.line);
    }
    // AtEnd holds after an error as well as at the end of the text, so it is checked before
    // looking at which of the two it was.
    EXPECT_TRUE(reader.AtEnd());
    all.error = reader.Error();
    return all;
}

// The text read from memory; the same from a stream a byte at a time and in whole chunks.
ReadAll Read(const std::string& text, TabTextLimits limits = {}) {
    TabTextReader fromMemory(std::string_view{text}, limits);
    const ReadAll all = Read(fromMemory);
    // With chunks of one byte every pair that belongs together is split between two reads: CR and
    // LF, doubled quotes, the byte order mark. Three bytes shift the borders, and the last size is
    // the reader's own constant.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, kTabTextChunkBytes}) {
        // A stream is used up by one reading, so each chunk size gets its own.
        std::istringstream in(text);
        TabTextReader fromStream(in, limits, chunk);
        EXPECT_TRUE(Read(fromStream) == all) << "chunks of " << chunk;
    }
    return all;
}

TEST(TabText, ReadsRowsOfCellsWithTheirLines) {
    const struct {
        const char* what;
        std::string text;
        Rows rows;
        std::vector<std::size_t> lines;
    } cases[] = {
        {"LF line ends", "a\tb\nc\td\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {"CR LF line ends, no last one", "a\tb\r\nc\td", {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {"a byte order mark",
         "\xEF\xBB\xBF"
         "file\tx\n",
         {{"file", "x"}},
         {1}},
        {"empty cells, a trailing one", "\t\ta\t\n", {{"", "", "a", ""}}, {1}},
        {"empty lines", "a\n\nb\n\n", {{"a"}, {""}, {"b"}, {""}}, {1, 2, 3, 4}},
        {"no text", "", {}, {}},
        {"Korean", "이름\t해골 전사\n", {{"이름", "해골 전사"}}, {1}},
        {"quoted cells",
         "\"0123\"\t\"A\"\"B\"\t\"\"\t\"=1+1\"\n",
         {{"0123", "A\"B", "", "=1+1"}},
         {1}},
        {"a quoted tab and line breaks",
         "\"x\ty\nz\r\nw\"\tv\nnext\n",
         {{"x\ty\nz\r\nw", "v"}, {"next"}},
         {1, 4}},
        {"quotes inside a plain cell", "ab\"c\"\td\"\n", {{"ab\"c\"", "d\""}}, {1}},
        {"text after a closing quote", "\"a\" b\t\"c\"\"\"d\n", {{"\"a\" b", "\"c\"\"\"d"}}, {1}},
        {"a CR inside a cell", "a\rb\t\"c\"\rd\n", {{"a\rb", "\"c\"\rd"}}, {1}},
        {"a CR at the end", "a\tb\r", {{"a", "b"}}, {1}},
        {"a quoted cell at the end", "a\t\"b\"", {{"a", "b"}}, {1}},
    };
    for (const auto& c : cases) {
        const ReadAll all = Read(c.text);
        EXPECT_EQ(all.rows, c.rows) << c.what;
        EXPECT_EQ(all.lines, c.lines) << c.what;
        // The message is only evaluated when the check fails, so the empty optional is not
        // dereferenced on success.
        EXPECT_FALSE(all.error) << c.what << ": " << all.error->message;
    }

    // The line of each cell of a row that spans lines.
    TabTextReader reader(std::string_view("a\t\"b\nc\"\td\n"));
    TabRecord record;
    ASSERT_TRUE(reader.Next(record));
    EXPECT_EQ(record.cellLines, (std::vector<std::size_t>{1, 1, 2}));
}

TEST(TabText, WritesCellsWithTheQuotesTheyNeed) {
    using K = TabCellKind;
    // A tab, a line break, a quote or a leading byte order mark needs quotes in both kinds,
    // because the reader would misread the cell without them. Text adds quotes around values that
    // look like a number, time or formula and around outer spaces: "0123" is quoted as Text and
    // bare as Plain. "2024-01-01" and "50%" stay bare even as Text.
    const struct {
        std::string value;
        K kind;
        std::string written;
    } cases[] = {
        {"plain", K::Text, "plain"},
        {"", K::Text, ""},
        {"0123", K::Text, "\"0123\""},
        {"0123", K::Plain, "0123"},
        {"-5", K::Plain, "-5"},
        {"-5", K::Text, "\"-5\""},
        {"=1+1", K::Text, "\"=1+1\""},
        {"+1", K::Text, "\"+1\""},
        {"@sum", K::Text, "\"@sum\""},
        {"1.5", K::Text, "\"1.5\""},
        {"12:30", K::Text, "\"12:30\""},
        {"2024/01/02", K::Text, "\"2024/01/02\""},
        {"1E5", K::Text, "\"1E5\""},
        {" 앞 뒤 ", K::Text, "\" 앞 뒤 \""},
        {"2024-01-01", K::Text, "2024-01-01"},
        {"50%", K::Text, "50%"},
        {"'apostrophe", K::Text, "'apostrophe"},
        {"e.", K::Text, "e."},
        {"A\"B", K::Plain, "\"A\"\"B\""},
        {"\"따옴표\"", K::Text, "\"\"\"따옴표\"\"\""},
        {"a\tb", K::Plain, "\"a\tb\""},
        {"a\nb", K::Plain, "\"a\nb\""},
        {"a\rb", K::Plain, "\"a\rb\""},
        {"\xEF\xBB\xBF"
         "bom",
         K::Plain,
         "\"\xEF\xBB\xBF"
         "bom\""},
    };
    for (const auto& c : cases) EXPECT_EQ(WrittenTabCell(c.value, c.kind), c.written) << c.value;

    // Rows of awkward cells, written as lines and read back.
    const Rows rows = {
        {"\xEF\xBB\xBF"
         "first",
         "\"", "\"\"", "a\tb", "line\nbreak", "cr\r\nlf", "\r"},
        {"=1+1", "0123", " lead", "trail ", "한국어", "x\"y\"", "\"a\" b"},
        {"trailing", ""},
        {""},
        {"", "", ""},
        {"\\t is no tab", "\x01\x7f", "end\r"},
    };
    // Both kinds must read back to the same cells: the added quotes of Text may change the form of
    // a cell but not its value.
    for (const K kind : {K::Plain, K::Text}) {
        std::string text;
        for (const auto& row : rows) {
            const std::vector<K> kinds(row.size(), kind);
            // TabLine writes no line end itself. A cell that ends in CR, as in the last row, must
            // therefore be quoted, or its CR would merge with this LF into one line end.
            text += TabLine(row, kinds) + "\n";
        }
        // The row with the byte order mark comes first on purpose: at the very start of the text
        // an unquoted mark would be skipped and lost from the cell.
        EXPECT_EQ(Read(text).rows, rows) << text;
    }
    // Without kinds the cells are written as Plain: "007" gets no quotes.
    EXPECT_EQ(TabLine(std::vector<std::string>{"a", "b c", "007"}), "a\tb c\t007");
}

// Field bytes of `size`, the text and then zeros.
std::string Field(const std::string& bytes, std::size_t size) {
    // The text may contain zero bytes, since it is a std::string. One longer than the size would
    // be cut by the resize.
    std::string field = bytes;
    field.resize(size, '\0');
    return field;
}

TEST(TabText, TextFieldsBecomeCellsAndComeBackByteForByte) {
    // A failed conversion throws here and ends the test. The result has 9 bytes: four syllables of
    // two bytes each and a space.
    const std::string korean = Utf8ToCp949("해골 전사").value();
    // A field that is a zero-terminated CP949 text with only zeros after it becomes readable text;
    // anything else becomes \hex: with all its bytes, so "ab", a zero and "c" in 6 bytes give 12
    // digits. A full field like "abcd" has no closing zero and takes the hex form too. A backslash
    // in a text is doubled, so a text that begins with \hex: cannot be mistaken for that form.
    const struct {
        const char* what;
        std::string field;
        std::string cell;
    } cases[] = {
        {"a text", Field("Skeleton", 16), "Skeleton"},
        {"no text", Field("", 8), ""},
        {"escapes", Field("a\\b\tc\rd\ne", 16), "a\\\\b\\tc\\rd\\ne"},
        {"Korean", Field(korean, 16), "해골 전사"},
        {"a text that names \\hex:", Field("\\hex:41", 16), "\\\\hex:41"},
        {"a full field", "abcd", "\\hex:61626364"},
        {"bytes after the zero", Field("ab\0c"s, 6), "\\hex:616200630000"},
        {"no CP949", Field("\xFF\x41", 4), "\\hex:FF410000"},
        {"a lead byte at the end", Field("a\xB0", 4), "\\hex:61B00000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextFieldCell(c.field.data(), c.field.size()), c.cell) << c.what;
        // The filler is not zero, so a byte that the store failed to set would show in the
        // comparison.
        std::string back(c.field.size(), '\x55');
        // An empty result means success; otherwise it is the reason for the refusal.
        EXPECT_EQ(StoreTextFieldCell(c.cell, back.data(), back.size(), "name"), "") << c.what;
        EXPECT_EQ(back, c.field) << c.what;
    }
    // A shorter \hex: fills the rest with zeros; lower case digits are fine.
    std::string field(6, '\x55');
    EXPECT_EQ(StoreTextFieldCell("\\hex:ff0a", field.data(), field.size(), "name"), "");
    // The suffix makes a std::string of all six bytes; a plain literal would end at its first zero
    // in the comparison.
    EXPECT_EQ(field, "\xFF\x0A\0\0\0\0"s);

    // The field has 8 bytes. Text may use 7 of them, one being needed for the closing zero, while
    // \hex: may fill all 8, so 18 digits are one byte too many. The length that counts is the one
    // in CP949: the Korean text needs 4 * 2 + 1 = 9. A backslash at the very end is reported with
    // a zero byte in the place of the missing letter.
    const struct {
        std::string cell;
        std::string why;
    } refused[] = {
        {"a\\x", "unknown escape \\x (\\\\, \\t, \\r, \\n)"},
        {"a\\", "unknown escape \\\0 (\\\\, \\t, \\r, \\n)"s},
        {"\\hex:4", "\\hex: needs at most 8 bytes in pairs of hex digits"},
        {"\\hex:" + std::string(18, '0'), "\\hex: needs at most 8 bytes in pairs of hex digits"},
        {"\\hex:4G", "\\hex: holds a character that is not a hex digit"},
        {"123456789", "the text needs 9 bytes; name holds 7"},
        {"해골 전사", "the text needs 9 bytes; name holds 7"},
        {"smile 😀", "the text has a character that CP949 cannot hold"},
    };
    for (const auto& r : refused) {
        std::string kept = Field("old", 8);
        EXPECT_EQ(StoreTextFieldCell(r.cell, kept.data(), kept.size(), "name"), r.why) << r.cell;
        // A refused cell must leave the field as it was, with no part of the new text in it.
        EXPECT_EQ(kept, Field("old", 8)) << r.cell;
    }
}

TEST(TabText, TellsTextOfOtherFormsForWhatTheyAre) {
    const std::string text = "file\tnation\nH_Peasant.vud\t3\n";
    // Puts a zero byte before or after each character, which gives valid UTF-16 for ASCII text
    // only; the sample is kept to ASCII for that reason.
    const auto utf16 = [](const std::string& ascii, bool bigEndian) {
        std::string wide;
        for (char c : ascii) wide += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        return wide;
    };
    // With each LF replaced by CR the text has a CR between lines and no LF at all. A single line
    // that merely ends in CR still counts as ordinary text, as the case above "empty" shows.
    std::string crOnly = text;
    std::replace(crOnly.begin(), crOnly.end(), '\n', '\r');
    const struct {
        const char* what;
        std::string text;
        TextForm form;
    } cases[] = {
        {"LF", text, TextForm::Utf8Lines},
        {"CR LF", "file\tnation\r\nH_Peasant.vud\t3\r\n", TextForm::Utf8Lines},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + text, TextForm::Utf8Lines},
        {"one line ended by CR", "file\tnation\r", TextForm::Utf8Lines},
        {"empty", "", TextForm::Utf8Lines},
        {"UTF-16 LE with a byte order mark", "\xFF\xFE" + utf16(text, false), TextForm::Utf16},
        {"UTF-16 BE with a byte order mark", "\xFE\xFF" + utf16(text, true), TextForm::Utf16},
        {"UTF-16 LE", utf16(text, false), TextForm::Utf16},
        {"UTF-16 BE", utf16(text, true), TextForm::Utf16},
        {"CR line ends", crOnly, TextForm::CrOnlyLines},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextFormOf(c.text), c.form) << c.what;
        std::istringstream in(c.text);
        TabTextReader reader(in);
        // The form is known before the first call of Next, so a caller can refuse the text without
        // reading a row.
        EXPECT_EQ(reader.Form(), c.form) << c.what;
        // Advice exists for exactly those forms that the reader does not take as ordinary lines.
        EXPECT_EQ(TextFormAdvice(c.form) == nullptr, c.form == TextForm::Utf8Lines) << c.what;
    }
}

TEST(TabText, ARowBeyondALimitIsAnErrorAtItsLineAndEndsTheReading) {
    using P = TabTextProblem;
    // The limits are the cells and then the bytes of a row. Tabs and quotes count as bytes: with a
    // limit of 6, the row "1234" in its quotes just fits, and with 5, "ab", tab, "cd", tab fails
    // on the sixth byte, still in cell 2. An open quote makes the following lines part of the row,
    // so it can run into the length limit before the end of the text. Text after a closing quote
    // is an error only when the cell spans lines; the error then gives the line of that text, the
    // message the line where the cell opens.
    const struct {
        const char* what;
        std::string text;
        TabTextLimits limits;
        Rows rows;  // read before the error
        std::size_t line, cell;
        P problem;
        std::string says;
    } cases[] = {
        {"too many cells",
         "a\tb\tc\nd\te\tf\tg\nh\n",
         {3, 100},
         {{"a", "b", "c"}},
         2,
         4,
         P::TooManyCells,
         "more than 3 cells"},
        {"too many cells after a row of lines",
         "\"a\nb\"\tc\nd\te\tf\n",
         {2, 100},
         {{"a\nb", "c"}},
         3,
         3,
         P::TooManyCells,
         "more than 2 cells"},
        {"a line too long",
         "12345\r\n\"1234\"\n1234567\n",
         {10, 6},
         {{"12345"}, {"1234"}},
         3,
         1,
         P::RowTooLong,
         "the line is longer than 6 bytes"},
        {"tabs count",
         "ab\tcd\t\n",
         {10, 5},
         {},
         1,
         2,
         P::RowTooLong,
         "the line is longer than 5 bytes"},
        {"a quoted cell without its closing quote",
         "a\n\"b\tc\nd\n",
         {},
         {{"a"}},
         2,
         1,
         P::QuoteNotClosed,
         "the quoted cell is not closed"},
        {"the same within the length limit",
         "a\n\"b\nc\nd\ne\n",
         {10, 5},
         {{"a"}},
         2,
         1,
         P::RowTooLong,
         "is its closing double quote missing?"},
        {"text after a quoted line break",
         "x\ty\n\"a\nb\" c\n",
         {},
         {{"x", "y"}},
         3,
         1,
         P::TextAfterQuote,
         "(the cell opens on line 2)"},
    };
    for (const auto& c : cases) {
        const ReadAll all = Read(c.text, c.limits);
        EXPECT_EQ(all.rows, c.rows) << c.what;
        // The lines below dereference the error, so the test has to stop here if there is none.
        ASSERT_TRUE(all.error) << c.what;
        EXPECT_EQ(all.error->line, c.line) << c.what;
        EXPECT_EQ(all.error->cell, c.cell) << c.what;
        EXPECT_EQ(all.error->problem, c.problem) << c.what;
        EXPECT_THAT(all.error->message, HasSubstr(c.says)) << c.what;
    }
}

// A stream of `size` copies of one byte that counts how many it gave.
class Endless final : public std::streambuf {
public:
    // The block of 65536 bytes is handed out again and again, so a stream of many megabytes takes
    // little memory.
    Endless(char byte, std::size_t size) : block_(1 << 16, byte), left_(size) {}
    // Counted when a block is handed to the stream, not when its bytes are consumed, so it is an
    // upper bound for what the reader used.
    std::size_t given = 0;

protected:
    // Called when the current block is used up. The last block may be shorter, and once nothing is
    // left each call reports the end.
    int_type underflow() override {
        if (left_ == 0) return traits_type::eof();
        const std::size_t n = std::min(left_, block_.size());
        left_ -= n;
        given += n;
        setg(block_.data(), block_.data(), block_.data() + n);
        // Underflow returns the first byte without consuming it. The conversion keeps a byte of
        // 0xFF from looking like the end of the stream.
        return traits_type::to_int_type(block_[0]);
    }

private:
    std::string block_;
    std::size_t left_;
};

TEST(TabText, AHugeRowIsRefusedAfterReadingLittleMoreThanTheLimit) {
    // The shift is done in std::size_t and gives 52428800 bytes.
    const std::size_t kFiftyMegabytes = std::size_t{50} << 20;
    // Tabs open a new cell with each byte, so the cell limit is passed first and the error names
    // the first cell too many. A run of "x" stays in cell 1 until the row is too long.
    const struct {
        const char* what;
        char byte;
        TabTextProblem problem;
        std::size_t cell;
    } cases[] = {
        {"tabs", '\t', TabTextProblem::TooManyCells, kTabTextMaxCells + 1},
        {"one cell", 'x', TabTextProblem::RowTooLong, 1},
    };
    for (const auto& c : cases) {
        // The stream refers to this buffer without owning it, so the buffer is declared first and
        // outlives it.
        Endless bytes(c.byte, kFiftyMegabytes);
        std::istream in(&bytes);
        TabTextReader reader(in);
        TabRecord record;
        EXPECT_FALSE(reader.Next(record)) << c.what;
        ASSERT_TRUE(reader.Error()) << c.what;
        EXPECT_EQ(reader.Error()->line, 1u) << c.what;
        EXPECT_EQ(reader.Error()->cell, c.cell) << c.what;
        EXPECT_EQ(reader.Error()->problem, c.problem) << c.what;
        // The reader fetches whole chunks, so it may take somewhat more than the longest row
        // allowed. The two extra chunks leave room for that, and the bound is still checked
        // against a stream of fifty megabytes.
        EXPECT_LE(bytes.given, kTabTextMaxRowBytes + 2 * kTabTextChunkBytes) << c.what;
        // An error is final: another call gives no row and does not resume behind the bad one.
        EXPECT_FALSE(reader.Next(record)) << c.what;
        EXPECT_TRUE(reader.AtEnd()) << c.what;
    }
}

}  // namespace
}  // namespace vud::test
