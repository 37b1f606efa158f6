// ShownText: text from outside as a message shows it, one line with no control character.

#include <gtest/gtest.h>

#include <string>

#include "data/ShownText.h"

namespace vud::test {
namespace {

using namespace std::string_literals;

TEST(ShownTextTest, ControlsAndBadBytesAreEscapedAndTextIsKept) {
    const struct {
        const char* what;
        // A std::string can hold a NUL inside. The "a\0b"s literal keeps all three bytes, where a
        // plain C string would end after the first.
        std::string text, shown;
    } cases[] = {
        {"plain ASCII", "H_Peasant.vud: hitPoint", "H_Peasant.vud: hitPoint"},
        {"Korean", "새 이름 똠방각하", "새 이름 똠방각하"},
        {"four-byte character", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"line ends and tab", "a\tb\rc\nd", R"(a\tb\rc\nd)"},
        {"NUL", "a\0b"s, R"(a\x00b)"},
        {"an ANSI colour sequence", "\x1b[31mred\x1b[0m", R"(\x1b[31mred\x1b[0m)"},
        {"bell, backspace and DEL", "\a\b\x7f", R"(\x07\x08\x7f)"},
        {"C1 controls",
         "\xC2\x80x\xC2\x9B"
         "2J\xC2\x9F",
         R"(\u0080x\u009b2J\u009f)"},
        {"the first character after C1", "\xC2\xA0", "\xC2\xA0"},
        {"a backslash stays", R"(C:\data\x41\t)", R"(C:\data\x41\t)"},
        {"stray continuation byte", "a\x80z", R"(a\x80z)"},
        {"cut short at the end", "\xED\x95", R"(\xed\x95)"},
        {"cut short before ASCII", "\xED\x95z", R"(\xed\x95z)"},
        {"overlong slash", "\xC0\xAF", R"(\xc0\xaf)"},
        {"overlong three bytes", "\xE0\x80\xAF", R"(\xe0\x80\xaf)"},
        {"surrogate", "\xED\xA0\x80", R"(\xed\xa0\x80)"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", R"(\xf4\x90\x80\x80)"},
        {"bytes never in UTF-8", "\xFE\xFF", R"(\xfe\xff)"},
        {"bad byte before a good character", "\xFF한", R"(\xff)"s + "한"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownText(c.text), c.shown) << c.what;
        // What is shown is shown again unchanged.
        EXPECT_EQ(ShownText(c.shown), c.shown) << c.what;
    }
}

// Every single byte and every pair of bytes: the result holds no control and no byte of invalid
// UTF-8 (which showing it again would escape).
TEST(ShownTextTest, NoByteOrPairReachesTheResultAsAControl) {
    for (int a = 0; a < 256; ++a) {
        // -1 stands for no second byte, so each first byte is tried alone and with 256 followers.
        for (int b = -1; b < 256; ++b) {
            std::string text(1, static_cast<char>(a));
            if (b >= 0) text += static_cast<char>(b);
            const std::string shown = ShownText(text);
            for (std::size_t i = 0; i < shown.size(); ++i) {
                const auto u = static_cast<unsigned char>(shown[i]);
                // Bytes from 0x80 up pass here, because good multi-byte characters are kept as
                // they are.
                ASSERT_TRUE(u >= 0x20 && u != 0x7F) << a << " " << b << ": " << shown;
                // U+0080 to U+009F are encoded as C2 80 to C2 9F, so each byte passes the check
                // above although the pair is a control. C2 A0 is the first pair allowed.
                if (u == 0xC2 && i + 1 < shown.size()) {
                    ASSERT_GE(static_cast<unsigned char>(shown[i + 1]), 0xA0) << a << " " << b;
                }
            }
            EXPECT_EQ(ShownText(shown), shown) << a << " " << b;
        }
    }
}

}  // namespace
}  // namespace vud::test
