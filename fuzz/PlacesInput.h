#pragma once

#include "fuzz/Property.h"
#include "platform/places/Place.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <filesystem>
#include <string_view>
#include <vector>

namespace fuzzing {

// The drives folder of the places targets.
inline const std::filesystem::path FuzzDrives = "/run/user/1000/sorvane/drives";

// The places of a fuzz input: one for each upper-case letter of `letters` (the
// first of each), each named after `folder` as a mapping of it would be, so that
// any bytes a folder name may hold reach the writers.
inline std::vector<platform::Place> placesOf(std::string_view letters, std::string_view folder)
{
    std::vector<platform::Place> places;
    for (const char letter : letters) {
        bool seen = letter < 'A' || letter > 'Z';
        for (const platform::Place &place : places)
            seen = seen || place.letter == letter;
        if (!seen)
            places.push_back({letter, FuzzDrives / (std::string(1, letter) + ":"),
                              platform::placeName(letter, std::string(folder))});
    }
    return places;
}

struct PlacesInput
{
    std::vector<platform::Place> places;
    std::string text; // the places file
};

// A places target's input: letters, a folder name and the file's bytes,
// separated by 0x01; nullopt without both separators.
inline std::optional<PlacesInput> placesInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const std::vector<std::string_view> parts = fields(input, 3);
    if (parts.size() < 3)
        return std::nullopt;
    return PlacesInput{placesOf(parts[0], parts[1]), std::string(parts[2])};
}

// A places target's properties, checked on one input; given by each target.
void checkPlaces(const PlacesInput &input);

} // namespace fuzzing
