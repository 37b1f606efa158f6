#pragma once
// The properties every record file must have: the writer's bytes read back to the same bytes, and
// the JSON that `vudcli dump` prints builds the same bytes again.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "FuzzSupport.h"
#include "cli/JsonFormats.h"
#include "data/FileFormat.h"

namespace vud::fuzz {

// What the writer wrote, read into a block of defaults, reads clean and is written the same.
template <typename Block>
void ExpectWrittenReadsBack(const RecordFormat<Block>& format,
                            const std::vector<std::uint8_t>& written) {
    auto again = std::make_unique<Block>();
    format.Reset(*again);
    Check(format.Read(written, *again).report.clean(), "what the writer wrote reads clean");
    Check(format.Write(*again) == written, "what the writer wrote reads back the same");
}

// Whether this input also goes through the JSON round trip, which costs far more than reading
// the file: every eighth input, chosen by its bytes, so that the fuzzer keeps its pace on the
// readers and the same input always gets the same checks.
inline bool AlsoThroughJson(std::span<const std::uint8_t> input) {
    std::uint32_t hash = 2166136261u;
    for (const std::uint8_t b : input) hash = (hash ^ b) * 16777619u;
    return hash % 8 == 0;
}

// The JSON as text, built again; refusing it stops the run. Compiled without coverage, so that the
// fuzzer steers by the readers rather than by the JSON library.
std::vector<std::uint8_t> DumpThenBuild(const cli::Json& dumped, const FileFormat& format);

// dump -> text -> build gives back `encoded`, the writer's bytes for the same block.
inline void ExpectJsonRoundTrip(const cli::Json& dumped, const FileFormat& format,
                                const std::vector<std::uint8_t>& encoded) {
    Check(DumpThenBuild(dumped, format) == encoded, "dump then build gives back the same bytes");
}

}  // namespace vud::fuzz
