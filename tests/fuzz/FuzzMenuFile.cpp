// The menu file format's reader, then its writer, the reader again on what it wrote, and the
// JSON form of what it read.
#include <memory>

#include "FuzzRecords.h"
#include "data/FileFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vud;
    const RecordFormat<MenuTable>& format = MenuFormat();
    const auto input = fuzz::Bytes(data, size);
    auto table = std::make_unique<MenuTable>();
    format.Reset(*table);
    format.Read(input, *table);
    fuzz::Check(table->buttonCount >= 1 && table->buttonCount <= kMaxButtons,
                "buttonCount from 1 to the capacity");
    const std::vector<std::uint8_t> written = format.Write(*table);

    fuzz::ExpectWrittenReadsBack(format, written);

    if (fuzz::AlsoThroughJson(input))
        fuzz::ExpectJsonRoundTrip(cli::MenuToJson(*table, format.newestVersion()), format, written);
    return 0;
}
