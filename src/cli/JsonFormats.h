#pragma once
// The JSON form of the unit, magic and menu files: keys are the record field names, counts are
// the lengths of their arrays, and text fields are strings when their bytes are exactly CP949 text
// followed by zero bytes, otherwise {"hex": "..."} with all of the field's bytes.

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "data/CharacterRecord.h"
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

}  // namespace vud::cli
