#pragma once
// Text that came from outside (a file's bytes, a table's cells, a file name) as a message may show
// it: one line of valid UTF-8 that holds no control character, so that nothing in it can move a
// terminal's cursor, change its colours or split a message into lines. No Qt here: the editor and
// vudcli both use it.

#include <string>
#include <string_view>

namespace vud {

// text with
// - tab, carriage return and line feed as the two characters \t, \r and \n;
// - every other C0 control (bytes 00 to 1F) and DEL (7F) as \x and two lowercase hex digits
//   (\x1b for ESC, \x00 for NUL);
// - the C1 controls U+0080 to U+009F (C2 80 to C2 9F in UTF-8, valid characters that terminals
//   take as controls) as \u and four lowercase hex digits (\u009b), naming the character: a \x
//   form would read as two stray bytes;
// - each byte that is not part of valid UTF-8 (a stray continuation byte, a sequence cut short,
//   an overlong form, a surrogate, a value above U+10FFFF) as \x and its two hex digits;
// - everything else, Korean among it, unchanged.
// A backslash is left as it is. The result is for a person to read, never parsed back, and a
// backslash is harmless on a terminal; left alone it keeps paths and the \t escapes of exported
// tables as they were typed, and shown text may be shown again unchanged (ShownText of ShownText
// is the same text), so a message built from shown parts can be passed through once more. The
// price: a text that holds the six characters \x1b reads the same as one that held ESC.
std::string ShownText(std::string_view text);

}  // namespace vud
