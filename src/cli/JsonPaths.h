#pragma once
// Paths into the JSON form of the data files, written as `vudcli dump`'s fields are named:
// characterName, grades[2].hitPoint, buttons[4].cmdInfo.

#include <cstddef>
#include <string>

#include "cli/JsonFormats.h"

namespace vud::cli {

// A value is anything but an array or an object, and also a text field's {"hex": ...} form,
// which stands for one text as the string form does.
inline bool IsJsonValue(const Json& v) {
    return !v.is_array() && !(v.is_object() && !(v.size() == 1 && v.contains("hex")));
}

inline std::string JsonMember(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

inline std::string JsonElement(const std::string& path, std::size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

}  // namespace vud::cli
