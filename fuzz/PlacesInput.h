#pragma once

#include "platform/places/Place.h"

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

} // namespace fuzzing
