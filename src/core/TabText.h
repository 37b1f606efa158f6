#pragma once
// Tab-separated text, as spreadsheets read and write it and as `vudcli export` and `import` and
// the clipboard of the data tables window carry tables: read one row at a time within limits,
// told for what it is when it is no such text, written with quotes where a cell needs them, and
// the cell form of a record's text field with its escapes. No Qt, no files: the reader takes a
// stream or a text in memory, the writer gives strings.
//
// Reading. A row is one line: its cells are split at tabs, and it ends at LF, at CR LF or at the
// end of the text (a CR before the end is a line end too). A UTF-8 byte order mark at the very
// start is skipped. A cell that begins with a double quote is a quoted cell: it is read without
// its quotes, a doubled quote inside as one, and it may hold tabs and line breaks (spreadsheets
// write a cell's line break so): its row then goes on over the next lines, which are counted,
// and a line break is kept as the text has it (LF or CR LF). A double quote anywhere else in a
// cell is a byte of the cell. Text after a closing quote (`"a" b`) makes the cell a plain one as
// written, quotes and all, when its quoted part held no tab or line break, and an error when it
// did. A quoted cell that the text ends in is an error.
//
// Limits. The caller gives the most cells of a row (the columns of its table) and the most bytes
// of a row (its line, or its lines when a quoted cell breaks them; without the line end). A row
// beyond one is an error at once, and nothing after it is read: the reader holds one row and one
// chunk of the input, whatever the input's size. An error is final: after it the reader gives no
// more rows. Errors are values, never exceptions.
//
// Writing. Cells are joined by tabs; a cell is written in double quotes, inner ones doubled, when
// it holds a tab, a line break or a double quote, when it begins with a byte order mark, or when
// it is a text (TabCellKind::Text) that a spreadsheet would take for something else. Every row
// written so reads back as the same cells.

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vud {

// ---- Reading ----

// The most bytes of a row, without its line end, unless the caller says otherwise (1 MiB).
inline constexpr std::size_t kTabTextMaxRowBytes = std::size_t{1} << 20;
// The most cells of a row unless the caller says otherwise: more than any table has columns.
inline constexpr std::size_t kTabTextMaxCells = 4096;
// How many bytes a reader takes from its stream at a time (64 KiB).
inline constexpr std::size_t kTabTextChunkBytes = std::size_t{1} << 16;

struct TabTextLimits {
    std::size_t maxCells = kTabTextMaxCells;        // at least 1: a row has a cell
    std::size_t maxRowBytes = kTabTextMaxRowBytes;  // bytes before the line end
};

enum class TabTextProblem {
    TooManyCells,    // a row with more cells than the limit
    RowTooLong,      // a row of more bytes than the limit
    QuoteNotClosed,  // the text ends in a quoted cell
    TextAfterQuote,  // text after the closing quote of a cell that holds a tab or line break
    Unreadable,      // the stream failed
};

// Where reading stopped and why: the line and cell (both from 1) of the cell at fault.
struct TabTextError {
    std::size_t line = 0, cell = 0;
    TabTextProblem problem = TabTextProblem::Unreadable;
    std::string message;  // English, with no line or cell number in it
};

// One row of cells.
struct TabRecord {
    std::size_t line = 0;                // the line it begins on, from 1
    std::vector<std::string> cells;      // at least one
    std::vector<std::size_t> cellLines;  // the line each cell begins on
    std::size_t LineOf(std::size_t cell) const {
        return cell < cellLines.size() ? cellLines[cell] : line;
    }
};

// What a text is, told from its start (the first chunk of a reader).
enum class TextForm {
    Utf8Lines,    // UTF-8 (or ASCII) with LF or CR LF line ends: a text the reader reads
    Utf16,        // UTF-16, with or without a byte order mark
    CrOnlyLines,  // lines ended by CR alone (as old Macs wrote them)
};
// `start` is the text's beginning: UTF-16 is told from its byte order mark or its first 128 bytes
// (zero bytes on one side of most pairs: the header's names are ASCII); CR-only lines from a CR
// with more text after it and no LF.
TextForm TextFormOf(std::string_view start);
// What to do about a text of the form, as a message about a file; nullptr for Utf8Lines.
const char* TextFormAdvice(TextForm form);

// Reads rows of tab-separated text one at a time from a stream, or from a text in memory (which
// must outlive the reader).
class TabTextReader {
public:
    // chunkBytes: how much is read from the stream at a time; tests make it small.
    explicit TabTextReader(std::istream& in, TabTextLimits limits = {},
                           std::size_t chunkBytes = kTabTextChunkBytes);
    explicit TabTextReader(std::string_view text, TabTextLimits limits = {});
    ~TabTextReader();
    TabTextReader(const TabTextReader&) = delete;
    TabTextReader& operator=(const TabTextReader&) = delete;

    // The next row into `record` (its strings reused); false at the end of the text or on an
    // error (then Error() says which, and `record` holds no row).
    bool Next(TabRecord& record);
    // No rows left: the text is at its end, or reading stopped at an error.
    bool AtEnd();
    const std::optional<TabTextError>& Error() const { return error_; }

    // What the text is, told from its first chunk (before its byte order mark is skipped).
    TextForm Form();

    // The limits for the rows after this call (a table's column count once its header is read).
    void SetLimits(TabTextLimits limits);
    const TabTextLimits& Limits() const { return limits_; }

private:
    enum class CellEnd { Tab, Line, Text };
    void Start();
    bool Fill();
    bool More() { return pos_ != end_ || Fill(); }
    // Counts bytes of the row being read; false, after the error, when the row outgrows its
    // limit.
    bool Take(std::size_t bytes, std::size_t cell, std::size_t cellLine, bool quoted) {
        if (bytes > limits_.maxRowBytes - rowBytes_) return TooLong(cell, cellLine, quoted);
        rowBytes_ += bytes;
        return true;
    }
    bool TooLong(std::size_t cell, std::size_t cellLine, bool quoted);
    bool ReadPlain(std::string& cell, std::size_t index, CellEnd& end);
    bool ReadQuoted(std::string& cell, std::size_t index, CellEnd& end);
    bool Fail(std::size_t line, std::size_t cell, TabTextProblem problem, std::string message);

    std::istream* in_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0, chunk_ = 0;
    const char* begin_ = nullptr;  // the buffer's bytes: [begin_, end_), read up to pos_
    const char* pos_ = nullptr;
    const char* end_ = nullptr;
    TabTextLimits limits_;
    std::size_t line_ = 1;
    std::size_t rowLine_ = 1;   // the line the row being read begins on
    std::size_t rowBytes_ = 0;  // its bytes so far
    bool started_ = false, done_ = false;
    TextForm form_ = TextForm::Utf8Lines;
    std::optional<TabTextError> error_;
};

// ---- Writing ----

enum class TabCellKind {
    Plain,  // quoted only when its bytes need it (a number, a name, a column's name)
    Text,   // quoted as well when a spreadsheet would take it for something else
};

// Whether a spreadsheet would take the text for something else than text: it holds a double
// quote; it begins with =, +, - or @ (a formula); it begins or ends with a blank; or it is digits
// with only the separators of numbers, dates and times (. , / : e E), as "007", "1.5", "12:30".
bool SpreadsheetTakesAsNonText(std::string_view text);

// A cell as a line holds it: the value, or in double quotes with inner ones doubled.
std::string WrittenTabCell(std::string_view value, TabCellKind kind = TabCellKind::Plain);
// A row as one line without its line end: the cells written and joined by tabs, each of the kind
// `kinds` gives at its place (Plain beyond its end). A row of no cells is written as one empty
// cell.
std::string TabLine(std::span<const std::string> cells, std::span<const TabCellKind> kinds = {});

// ---- Text fields ----

// A record's text field (`size` bytes, CP949) as its cell: the text as UTF-8 with \\, \t, \r and
// \n for a backslash, tab, carriage return and line feed; or, when the bytes are not a clean
// CP949 text followed by zero bytes to the field's end, \hex: and two hex digits (upper case) for
// each byte of the field. Nothing is quoted here: the cell is of the kind TabCellKind::Text.
std::string TextFieldCell(const char* field, std::size_t size);
// Stores a cell in that form into the field: the text (escapes undone) as CP949 followed by zero
// bytes, or the bytes of \hex: (at most `size`, zeros after them). Empty, or the reason it cannot
// be stored (`name` is the field's name in it); the field is then unchanged.
std::string StoreTextFieldCell(std::string_view cell, char* field, std::size_t size,
                               std::string_view name);

// The escapes alone: a text with \\, \t, \r and \n, and back (false and the reason for a
// backslash before another character or at the end).
std::string EscapedFieldText(std::string_view text);
bool UnescapeFieldText(std::string_view cell, std::string& text, std::string& why);

}  // namespace vud
