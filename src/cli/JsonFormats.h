#pragma once
// The JSON form of the unit, magic and menu files: keys are the record field names, counts are
// the lengths of their arrays, and text fields are strings when their bytes are exactly CP949 text
// followed by zero bytes, otherwise {"hex": "..."} with all of the field's bytes.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/CharacterRecord.h"
#include "data/FileFormat.h"
#include "data/MenuTable.h"
#include "data/MuaTable.h"

namespace vud::cli {

using Json = nlohmann::ordered_json;

// JSON that does not fit the schema; what() names the field ("grades[2].hitPoint: ...").
struct SchemaError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Json UnitToJson(const CharacterRecord& record, int version);
Json MuaToJson(const MuaTable& table, int version);
Json MenuToJson(const MenuTable& table, int version);

// Fill a block that holds its defaults; throw SchemaError on the first field that does not fit.
void UnitFromJson(const Json& json, CharacterRecord& record);
void MuaFromJson(const Json& json, MuaTable& table);
void MenuFromJson(const Json& json, MenuTable& table);

// One fixed text field of `size` bytes in its JSON form, and back. The string form is used only
// when it gives back every byte of the field; TextFieldFromJson throws SchemaError naming `where`.
Json TextFieldToJson(const char* field, std::size_t size);
void TextFieldFromJson(const Json& value, const std::string& where, char* field, std::size_t size);

// Deeper nesting than the records need by far is refused.
inline constexpr int kMaxJsonDepth = 32;

// Whether a format's files are built from JSON (the record formats; not the icon file).
bool BuildsFromJson(const FileFormat& format);
// The bytes of the file that `vudcli build` writes from JSON text, in the newest layout, starting
// from the block's defaults. Every problem throws SchemaError naming the field.
std::vector<std::uint8_t> BuildFileFromJson(std::string_view text, const FileFormat& format);

// Parses JSON text; anything it cannot read (syntax, a number no type holds, nesting deeper than
// kMaxJsonDepth) throws SchemaError with one line naming where it happened.
Json ParseJson(std::string_view text);

}  // namespace vud::cli
