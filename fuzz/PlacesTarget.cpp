// The entry point of the places targets: each gives checkPlaces, called with
// every input that reads as letters, a folder name and a file.
#include "fuzz/PlacesInput.h"

#include <cstddef>
#include <cstdint>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (const std::optional<fuzzing::PlacesInput> input = fuzzing::placesInput(data, size))
        fuzzing::checkPlaces(*input);
    return 0;
}
