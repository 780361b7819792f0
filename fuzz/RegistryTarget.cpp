// The registry export parser on any bytes, as a system.reg edited by hand, cut
// short or of another program may hold them. Properties: it never fails and
// gives the same hive every time.
#include "fuzz/Property.h"
#include "platform/registry/RegistryFormat.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using fuzzing::require;
using platform::parseRegistryExport;
using platform::RegistryHive;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const RegistryHive hive = parseRegistryExport(text);
    require(parseRegistryExport(text) == hive, "a second parse gives another hive");
    return 0;
}
