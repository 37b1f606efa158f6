#pragma once
// CP949 (Korean ANSI code page) text in the records, Unicode (UTF-8) everywhere else.
// Conversions go through iconv.

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace vud {

// UTF-8 -> CP949 bytes; nothing when a character has no CP949 form or the UTF-8 is invalid.
std::optional<std::string> Utf8ToCp949(std::string_view utf8);
// CP949 bytes -> UTF-8; nothing when the bytes are not valid CP949.
std::optional<std::string> Cp949ToUtf8(std::string_view cp949);
// Number of CP949 bytes the text needs; nothing when it cannot be encoded.
std::optional<std::size_t> Cp949ByteCount(std::string_view utf8);

// The field's text as UTF-8; bytes that are not valid CP949 are shown as U+FFFD.
std::string FieldToUtf8(const char* field, std::size_t size);
template <std::size_t N>
std::string FieldToUtf8(const char (&field)[N]) {
    return FieldToUtf8(field, N);
}

// Stores UTF-8 text into a fixed field as CP949 followed by zero bytes to the field's end, so
// that nothing of an earlier, longer text stays behind it. False (field untouched) when the text
// cannot be encoded or needs more than size - 1 bytes.
bool SetFieldFromUtf8(char* field, std::size_t size, std::string_view utf8);
template <std::size_t N>
bool SetFieldFromUtf8(char (&field)[N], std::string_view utf8) {
    return SetFieldFromUtf8(field, N, utf8);
}

}  // namespace vud
