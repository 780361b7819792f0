/*
 * Offers the current mappings to each enabled destination in turn, reporting a failure instead of
 * passing it on.
 */
#include "platform/places/Places.h"

#include "platform/DriveLinks.h"
#include "platform/Report.h"
#include "platform/places/PlaceDestination.h"

#include <exception>

namespace platform {

void publishPlaces(const std::filesystem::path &drives) noexcept
{
    try {
        // Both functions hold `drives` by reference and read the folder when called, not here, so
        // a destination must not keep them beyond publish.
        const PlaceDestination::LivePlaces live = {[&] { return placesOf(driveLinks(drives)); },
                                                   [&] {
                                                       return driveLetters(drives);
                                                   }};
        for (const auto &destination : placeDestinations(drives)) {
            try {
                destination->publish(live);
            } catch (const std::exception &error) {
                report(std::string("cannot publish the drives as places: ") + error.what());
            }
        }
    } catch (const std::exception &error) {
        // Covers what the inner handler cannot, such as a failure to build the list, when no
        // destination has been served.
        report(std::string("cannot publish the drives as places: ") + error.what());
    }
}

} // namespace platform
