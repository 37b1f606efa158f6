// The magic file format's reader (the layout its version selects), then its writer, the reader
// again on what it wrote, and the JSON form of what it read.
#include <algorithm>
#include <memory>

#include "FuzzRecords.h"
#include "data/FileFormat.h"

namespace {

std::unique_ptr<vud::MuaTable> Fresh() {
    auto table = std::make_unique<vud::MuaTable>();
    vud::MuaFormat().Reset(*table);
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vud;
    const RecordFormat<MuaTable>& format = MuaFormat();
    const auto input = fuzz::Bytes(data, size);
    auto table = Fresh();
    format.Read(input, *table);
    const std::vector<std::uint8_t> written = format.Write(*table);

    // The version 6 layout numbers the abilities by position, so what it reads may differ from
    // the block once; from then on writing and reading give the same bytes.
    auto again = Fresh();
    format.Read(written, *again);
    const std::vector<std::uint8_t> rewritten = format.Write(*again);
    auto third = Fresh();
    format.Read(rewritten, *third);
    fuzz::Check(format.Write(*third) == rewritten, "what the writer wrote reads back the same");

    if (fuzz::AlsoThroughJson(input)) {
        // The JSON form holds each table as an array whose length is the count: a negative count,
        // which the reader keeps, comes back as 0.
        for (std::int32_t* count : {&table->magicCount, &table->upgradeCount, &table->abilityCount,
                                    &table->objectTypeCount})
            *count = std::max(*count, std::int32_t{0});
        fuzz::ExpectJsonRoundTrip(cli::MuaToJson(*table, format.newestVersion()), format,
                                  format.Write(*table));
    }
    return 0;
}
