#include "data/Cp949.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace vud {
namespace {

// Converts between two encodings; nothing on any invalid or unconvertible input.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(in.size() * 4 + 8, '\0');
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    if (rc != static_cast<std::size_t>(-1)) {
        // Flush any shift state (none for these encodings, but it is the contract).
        rc = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    }
    iconv_close(cd);
    // iconv counts irreversible conversions in rc; those are substitutions we refuse.
    if (rc != 0 || inLeft != 0) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

std::optional<std::string> Utf8ToCp949(std::string_view utf8) {
    return Convert("CP949", "UTF-8", utf8);
}

std::optional<std::string> Cp949ToUtf8(std::string_view cp949) {
    return Convert("UTF-8", "CP949", cp949);
}

std::optional<std::size_t> Cp949ByteCount(std::string_view utf8) {
    auto bytes = Utf8ToCp949(utf8);
    if (!bytes) return std::nullopt;
    return bytes->size();
}

std::string FieldToUtf8(const char* field, std::size_t size) {
    std::string_view bytes(field, strnlen(field, size));
    if (auto text = Cp949ToUtf8(bytes)) return *text;
    // Decode what can be decoded, one character at a time, and mark the rest.
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t len = (c >= 0x81 && c <= 0xFE && i + 1 < bytes.size()) ? 2 : 1;
        if (auto part = Cp949ToUtf8(bytes.substr(i, len))) {
            out += *part;
        } else if (len == 2 && (part = Cp949ToUtf8(bytes.substr(i, 1)))) {
            out += *part;
            len = 1;
        } else {
            out += "\xEF\xBF\xBD";
            len = 1;
        }
        i += len;
    }
    return out;
}

bool SetFieldFromUtf8(char* field, std::size_t size, std::string_view utf8) {
    auto bytes = Utf8ToCp949(utf8);
    if (!bytes || size == 0 || bytes->size() > size - 1) return false;
    // The text contains no zero byte of its own: it would end the field early.
    if (bytes->find('\0') != std::string::npos) return false;
    std::memcpy(field, bytes->data(), bytes->size());
    std::memset(field + bytes->size(), 0, size - bytes->size());
    return true;
}

}  // namespace vud
