#pragma once
// The menu file (QovButton.wbx), version 2: header text, version, buttonCount, four reserved
// values, then buttonCount 512-byte button records. MenuFormat() (data/FileFormat.h) reads and
// writes the file.

#include <cstdint>
#include <span>
#include <vector>

#include "data/MenuTable.h"
#include "data/ReadReport.h"

namespace vud {

inline constexpr int kMenuFileVersion = 2;
inline constexpr char kMenuFileName[] = "QovButton.wbx";

std::vector<std::uint8_t> EncodeMenuFile(const MenuTable& table);
ReadReport DecodeMenuFile(std::span<const std::uint8_t> data, MenuTable& table);

}  // namespace vud
