#include "data/ShownText.h"

#include <cstddef>
#include <cstdint>

namespace vud {

namespace {

// The length of the well-formed UTF-8 sequence of two bytes or more at text[at], or 0 when the
// bytes there are none (the table of well-formed sequences of the Unicode standard).
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // the range of the byte after the lead
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
}

void AppendHex(std::string& out, unsigned value, int digits) {
    static const char kHex[] = "0123456789abcdef";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(value >> shift) & 15];
}

}  // namespace

std::string ShownText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<std::uint8_t>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += text[at++];
            continue;
        }
        if (byte == '\t' || byte == '\r' || byte == '\n') {
            shown += byte == '\t' ? "\\t" : byte == '\r' ? "\\r" : "\\n";
            ++at;
            continue;
        }
        const std::size_t length = byte < 0x80 ? 0 : SequenceLength(text, at);
        if (length == 0) {  // a C0 control, DEL or a byte of no valid sequence
            shown += "\\x";
            AppendHex(shown, byte, 2);
            ++at;
            continue;
        }
        if (byte == 0xC2 && static_cast<std::uint8_t>(text[at + 1]) <= 0x9F) {  // a C1 control
            shown += "\\u00";
            AppendHex(shown, static_cast<std::uint8_t>(text[at + 1]), 2);
        } else {
            shown.append(text, at, length);
        }
        at += length;
    }
    return shown;
}

}  // namespace vud
