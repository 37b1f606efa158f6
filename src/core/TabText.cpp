// Tab-separated text: reading rows within limits, what a text is, writing cells, text fields.

#include "core/TabText.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <optional>
#include <utility>
#include <vector>

#include "data/Cp949.h"

namespace vud {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kHexPrefix = "\\hex:";
// The least a stream reader's buffer holds: a byte order mark and a little more.
constexpr std::size_t kLeastBuffer = 16;

// UTF-16 text without a byte order mark: the header's column names are ASCII, so the first
// characters have a zero byte each, all on one side (the second in little-endian order).
bool LooksLikeUtf16(std::string_view content) {
    const std::size_t units = std::min<std::size_t>(content.size() / 2, 64);
    std::size_t zeroFirst = 0, zeroSecond = 0;
    for (std::size_t i = 0; i < units; ++i) {
        const bool first = content[2 * i] == '\0', second = content[2 * i + 1] == '\0';
        if (first && !second) ++zeroFirst;
        if (second && !first) ++zeroSecond;
    }
    return units >= 2 && 4 * std::max(zeroFirst, zeroSecond) >= 3 * units;
}

// The bytes a plain cell's text ends at: a tab, a LF, a CR.
constexpr bool EndsPlainText(char c) {
    return static_cast<unsigned char>(c) <= '\r' && (c == '\t' || c == '\n' || c == '\r');
}

std::string Cells(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " cell" : " cells");
}

}  // namespace

// ---- What a text is ----

TextForm TextFormOf(std::string_view start) {
    if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF") || LooksLikeUtf16(start))
        return TextForm::Utf16;
    const std::size_t cr = start.find('\r');
    if (start.find('\n') == std::string_view::npos && cr != std::string_view::npos &&
        cr + 1 < start.size()) {
        return TextForm::CrOnlyLines;
    }
    return TextForm::Utf8Lines;
}

const char* TextFormAdvice(TextForm form) {
    switch (form) {
        case TextForm::Utf16:
            return "the file is UTF-16 text; save it as UTF-8";
        case TextForm::CrOnlyLines:
            return "the lines end in CR only; save it with LF or CR LF line ends";
        case TextForm::Utf8Lines:
            break;
    }
    return nullptr;
}

// ---- Reading ----

TabTextReader::TabTextReader(std::istream& in, TabTextLimits limits, std::size_t chunkBytes)
    : in_(&in),
      capacity_(std::max(chunkBytes, kLeastBuffer)),
      chunk_(std::max<std::size_t>(chunkBytes, 1)) {
    buffer_ = std::make_unique<char[]>(capacity_);
    begin_ = pos_ = end_ = buffer_.get();
    SetLimits(limits);
}

TabTextReader::TabTextReader(std::string_view text, TabTextLimits limits)
    : begin_(text.data()), pos_(text.data()), end_(text.data() + text.size()) {
    SetLimits(limits);
}

TabTextReader::~TabTextReader() = default;

void TabTextReader::SetLimits(TabTextLimits limits) {
    limits_ = limits;
    limits_.maxCells = std::max<std::size_t>(limits_.maxCells, 1);
}

// More bytes after those not yet read, moved to the buffer's front; false when the stream has
// none (or the text in memory is all there is).
bool TabTextReader::Fill() {
    if (!in_ || done_) return false;
    char* base = buffer_.get();
    const auto left = static_cast<std::size_t>(end_ - pos_);
    if (left > 0 && pos_ != base) std::memmove(base, pos_, left);
    begin_ = pos_ = base;
    end_ = base + left;
    const std::size_t room = std::min(capacity_ - left, chunk_);
    if (room == 0) return false;
    in_->read(base + left, static_cast<std::streamsize>(room));
    const auto got = static_cast<std::size_t>(std::max<std::streamsize>(in_->gcount(), 0));
    end_ += got;
    if (got == 0 && in_->bad()) {
        Fail(line_, 1, TabTextProblem::Unreadable, "the text cannot be read further");
        return false;
    }
    return got > 0;
}

// The first chunk in the buffer, what it is, and its byte order mark skipped.
void TabTextReader::Start() {
    if (started_) return;
    started_ = true;
    if (in_) {
        while (static_cast<std::size_t>(end_ - begin_) < capacity_ && Fill()) {
        }
    }
    const std::string_view first(
        pos_, std::min(static_cast<std::size_t>(end_ - pos_), kTabTextChunkBytes));
    form_ = TextFormOf(first);
    if (first.starts_with(kByteOrderMark)) pos_ += kByteOrderMark.size();
}

TextForm TabTextReader::Form() {
    Start();
    return form_;
}

bool TabTextReader::AtEnd() {
    Start();
    return done_ || !More();
}

bool TabTextReader::Fail(std::size_t line, std::size_t cell, TabTextProblem problem,
                         std::string message) {
    if (!error_) error_ = TabTextError{line, cell, problem, std::move(message)};
    done_ = true;
    return false;
}

bool TabTextReader::TooLong(std::size_t cell, std::size_t cellLine, bool quoted) {
    const std::string limit = std::to_string(limits_.maxRowBytes) + " bytes";
    std::string message = "the line is longer than " + limit;
    if (quoted && line_ > cellLine) {
        message = "the quoted cell is longer than " + limit +
                  " with the lines it spans: is its closing double quote missing?";
    } else if (line_ > rowLine_) {
        message = "the row is longer than " + limit + " with the lines its quoted cells span";
    }
    return Fail(cellLine, cell, TabTextProblem::RowTooLong, std::move(message));
}

bool TabTextReader::Next(TabRecord& record) {
    Start();
    if (done_) return false;
    if (!More()) {
        done_ = true;
        return false;
    }
    record.line = rowLine_ = line_;
    rowBytes_ = 0;
    record.cellLines.resize(record.cells.size());
    std::size_t count = 0;
    for (;;) {
        if (count == limits_.maxCells) {
            Fail(line_, count + 1, TabTextProblem::TooManyCells,
                 "more than " + Cells(limits_.maxCells));
            break;
        }
        if (count == record.cells.size()) {
            record.cells.emplace_back();
            record.cellLines.emplace_back();
        }
        std::string& cell = record.cells[count];
        cell.clear();
        record.cellLines[count] = line_;
        ++count;
        CellEnd end = CellEnd::Text;
        const bool read =
            More() && *pos_ == '"' ? ReadQuoted(cell, count, end) : ReadPlain(cell, count, end);
        if (!read) break;
        if (end == CellEnd::Tab) continue;
        record.cells.resize(count);
        record.cellLines.resize(count);
        return true;
    }
    record.cells.clear();
    record.cellLines.clear();
    return false;
}

// A cell without quotes (or the rest of one after its quoted part), to its tab or line end.
bool TabTextReader::ReadPlain(std::string& cell, std::size_t index, CellEnd& end) {
    const std::size_t cellLine = line_;
    for (;;) {
        if (!More()) {
            end = CellEnd::Text;
            return !error_;
        }
        // Up to the tab or line end, and no further than one byte past the row's limit.
        const char* last = pos_ + std::min(static_cast<std::size_t>(end_ - pos_) - 1,
                                           limits_.maxRowBytes - rowBytes_);
        const char* stop = pos_;
        while (stop <= last && !EndsPlainText(*stop)) ++stop;
        const auto n = static_cast<std::size_t>(stop - pos_);
        if (!Take(n, index, cellLine, false)) return false;
        cell.append(pos_, n);
        pos_ = stop;
        if (pos_ == end_) continue;
        const char c = *pos_++;
        if (c == '\t') {
            end = CellEnd::Tab;
            return Take(1, index, cellLine, false);
        }
        if (c == '\n') {
            ++line_;
            end = CellEnd::Line;
            return true;
        }
        // A CR ends the line before a LF or the end of the text, and is a byte of the cell
        // elsewhere.
        if (!More()) {
            end = CellEnd::Text;
            return !error_;
        }
        if (*pos_ == '\n') {
            ++pos_;
            ++line_;
            end = CellEnd::Line;
            return true;
        }
        if (!Take(1, index, cellLine, false)) return false;
        cell += '\r';
    }
}

// A cell that begins with a double quote.
bool TabTextReader::ReadQuoted(std::string& cell, std::size_t index, CellEnd& end) {
    const std::size_t cellLine = line_;
    ++pos_;  // the opening quote
    if (!Take(1, index, cellLine, true)) return false;
    bool breaks = false;  // whether the quoted part holds a tab or a line break
    for (;;) {
        if (!More()) {
            if (error_) return false;
            return Fail(cellLine, index, TabTextProblem::QuoteNotClosed,
                        "the quoted cell is not closed: the text ends before its closing double "
                        "quote");
        }
        // Up to the next quote, and no further than one byte past the row's limit, so that the
        // lines counted before an error do not depend on how much the buffer holds.
        const std::size_t span =
            std::min(static_cast<std::size_t>(end_ - pos_) - 1, limits_.maxRowBytes - rowBytes_) +
            1;
        const auto* quote = static_cast<const char*>(std::memchr(pos_, '"', span));
        const char* stop = quote ? quote : pos_ + span;
        for (const char* p = pos_; p != stop; ++p) {
            if (*p == '\n') ++line_;
            if (*p == '\n' || *p == '\t') breaks = true;
        }
        const auto n = static_cast<std::size_t>(stop - pos_);
        if (!Take(n, index, cellLine, true)) return false;
        cell.append(pos_, n);
        pos_ = stop;
        if (!quote) continue;
        ++pos_;  // the closing quote, or the first of two
        if (!Take(1, index, cellLine, true)) return false;
        if (!More()) {
            end = CellEnd::Text;
            return !error_;
        }
        if (*pos_ != '"') break;
        ++pos_;
        if (!Take(1, index, cellLine, true)) return false;
        cell += '"';
    }
    // After the closing quote: a tab, a line end or the end of the text.
    const char c = *pos_;
    if (c == '\t') {
        ++pos_;
        end = CellEnd::Tab;
        return Take(1, index, cellLine, false);
    }
    if (c == '\n') {
        ++pos_;
        ++line_;
        end = CellEnd::Line;
        return true;
    }
    if (c == '\r') {
        ++pos_;
        if (!More()) {
            end = CellEnd::Text;
            return !error_;
        }
        if (*pos_ == '\n') {
            ++pos_;
            ++line_;
            end = CellEnd::Line;
            return true;
        }
    }
    if (breaks) {
        return Fail(
            line_, index, TabTextProblem::TextAfterQuote,
            "text after the closing double quote of a quoted cell that holds a tab or a "
            "line break" +
                (line_ > cellLine ? " (the cell opens on line " + std::to_string(cellLine) + ")"
                                  : std::string()));
    }
    // A cell such as "a" b is the plain cell it is written as, its quotes kept.
    std::string written = "\"";
    for (const char b : cell) {
        written += b;
        if (b == '"') written += '"';
    }
    written += '"';
    if (c == '\r') {
        if (!Take(1, index, cellLine, false)) return false;
        written += '\r';
    }
    cell = std::move(written);
    return ReadPlain(cell, index, end);
}

// ---- Writing ----

bool SpreadsheetTakesAsNonText(std::string_view text) {
    if (text.empty()) return false;
    if (text.find('"') != std::string_view::npos) return true;
    const char first = text.front();
    if (first == '=' || first == '+' || first == '-' || first == '@') return true;
    if (first == ' ' || text.back() == ' ') return true;
    // A number, a date or a time: digits with their separators only.
    const auto separator = [](char c) {
        return std::string_view(".,/:eE").find(c) != std::string_view::npos;
    };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return std::all_of(text.begin(), text.end(),
                       [&](char c) { return digit(c) || separator(c); }) &&
           std::any_of(text.begin(), text.end(), digit);
}

namespace {

bool NeedsQuotes(std::string_view value, TabCellKind kind) {
    const bool special = std::any_of(value.begin(), value.end(),
                                     [](char c) { return EndsPlainText(c) || c == '"'; });
    return special || value.starts_with(kByteOrderMark) ||
           (kind == TabCellKind::Text && SpreadsheetTakesAsNonText(value));
}

void AppendCell(std::string& line, std::string_view value, TabCellKind kind) {
    if (!NeedsQuotes(value, kind)) {
        line += value;
        return;
    }
    line += '"';
    for (const char c : value) {
        line += c;
        if (c == '"') line += '"';
    }
    line += '"';
}

}  // namespace

std::string WrittenTabCell(std::string_view value, TabCellKind kind) {
    std::string cell;
    AppendCell(cell, value, kind);
    return cell;
}

std::string TabLine(std::span<const std::string> cells, std::span<const TabCellKind> kinds) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) line += '\t';
        AppendCell(line, cells[i], i < kinds.size() ? kinds[i] : TabCellKind::Plain);
    }
    return line;
}

// ---- Text fields ----

namespace {

// The field's text as UTF-8 when building it again gives back every byte: the text, at least
// one zero byte, and only zero bytes after it. A field that its text fills wholly has no
// terminator, and is no clean text.
std::optional<std::string> CleanFieldText(const char* field, std::size_t size) {
    const std::size_t len = strnlen(field, size);
    if (len == size || !std::all_of(field + len, field + size, [](char c) { return c == 0; }))
        return std::nullopt;
    const std::string_view bytes(field, len);
    std::optional<std::string> text = Cp949ToUtf8(bytes);
    if (!text || Utf8ToCp949(*text) != bytes) return std::nullopt;
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string EscapedFieldText(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case '\n':
                escaped += "\\n";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

bool UnescapeFieldText(std::string_view cell, std::string& text, std::string& why) {
    text.clear();
    for (std::size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] != '\\') {
            text += cell[i];
            continue;
        }
        const char next = i + 1 < cell.size() ? cell[i + 1] : '\0';
        const char* replaced = next == '\\'  ? "\\"
                               : next == 't' ? "\t"
                               : next == 'r' ? "\r"
                               : next == 'n' ? "\n"
                                             : nullptr;
        if (!replaced) {
            why = "unknown escape \\" + std::string(1, next) + " (\\\\, \\t, \\r, \\n)";
            return false;
        }
        text += replaced;
        ++i;
    }
    return true;
}

std::string TextFieldCell(const char* field, std::size_t size) {
    if (const std::optional<std::string> text = CleanFieldText(field, size))
        return EscapedFieldText(*text);
    static const char kHex[] = "0123456789ABCDEF";
    std::string hex(kHexPrefix);
    hex.reserve(kHexPrefix.size() + 2 * size);
    for (std::size_t i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(field[i]);
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}

std::string StoreTextFieldCell(std::string_view cell, char* field, std::size_t size,
                               std::string_view name) {
    if (cell.starts_with(kHexPrefix)) {
        const std::string_view hex = cell.substr(kHexPrefix.size());
        if (hex.size() % 2 != 0 || hex.size() / 2 > size)
            return "\\hex: needs at most " + std::to_string(size) + " bytes in pairs of hex digits";
        std::vector<char> bytes(size, '\0');
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
            if (hi < 0 || lo < 0) return "\\hex: holds a character that is not a hex digit";
            bytes[i / 2] = static_cast<char>(hi * 16 + lo);
        }
        if (size > 0) std::memcpy(field, bytes.data(), size);
        return {};
    }
    std::string text, why;
    if (!UnescapeFieldText(cell, text, why)) return why;
    const std::optional<std::size_t> bytes = Cp949ByteCount(text);
    if (!bytes) return "the text has a character that CP949 cannot hold";
    if (*bytes + 1 > size) {
        return "the text needs " + std::to_string(*bytes) + " bytes; " + std::string(name) +
               " holds " + std::to_string(size > 0 ? size - 1 : 0);
    }
    if (!SetFieldFromUtf8(field, size, text)) return "the text cannot be stored";
    return {};
}

}  // namespace vud
