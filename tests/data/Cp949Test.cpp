#include <gtest/gtest.h>

#include <cstring>

#include "data/Cp949.h"

namespace vud::test {
namespace {

TEST(Cp949Test, ConvertsKoreanBothWays) {
    const std::string bytes = "\xC7\xD1\xB1\xDB";  // 한글
    EXPECT_EQ(Cp949ToUtf8(bytes), "한글");
    EXPECT_EQ(Utf8ToCp949("한글"), bytes);
    EXPECT_EQ(Cp949ByteCount("A한"), 3u);
    EXPECT_EQ(Cp949ByteCount("똠방각하"), 8u);  // beyond KS X 1001, in the extended set
}

TEST(Cp949Test, RefusesWhatTheCodePageCannotHold) {
    EXPECT_FALSE(Utf8ToCp949("smile \xF0\x9F\x98\x80"));  // an emoji
    EXPECT_FALSE(Utf8ToCp949("\xC3"));                    // broken UTF-8
    EXPECT_FALSE(Cp949ToUtf8("\xC7"));                    // half a character
}

TEST(Cp949Test, FieldTextStopsAtTheTerminatorAndMarksBadBytes) {
    char field[8] = {'\xC7', '\xD1', 0, 'x', 'y', 0, 0, 0};
    EXPECT_EQ(FieldToUtf8(field), "한");
    char full[4] = {'a', 'b', 'c', 'd'};  // no terminator at all
    EXPECT_EQ(FieldToUtf8(full), "abcd");
    char bad[4] = {'a', '\xFF', 'b', 0};
    EXPECT_EQ(FieldToUtf8(bad),
              "a\xEF\xBF\xBD"
              "b");
}

// A shorter text leaves nothing of the longer one behind it: the rest of the field is zero.
TEST(Cp949Test, SetFieldLimitsToTheFieldAndClearsTheBytesAfterTheText) {
    char field[32];
    std::memset(field, 'z', sizeof field);
    EXPECT_TRUE(SetFieldFromUtf8(field, "가나다라마바사아자차카타파하가"));  // 30 bytes
    EXPECT_EQ(field[30], 0);
    EXPECT_EQ(field[31], 0);
    EXPECT_FALSE(SetFieldFromUtf8(field, "가나다라마바사아자차카타파하가나"));  // 32 bytes
    EXPECT_TRUE(SetFieldFromUtf8(field, std::string(31, 'q')));
    EXPECT_FALSE(SetFieldFromUtf8(field, std::string(32, 'q')));
    EXPECT_TRUE(SetFieldFromUtf8(field, "ab"));
    EXPECT_EQ(std::string(field, sizeof field), std::string("ab") + std::string(30, '\0'));
}

}  // namespace
}  // namespace vud::test
