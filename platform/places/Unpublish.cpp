/*
 * Removes Sorvane's entries by publishing an empty set of mappings through the two file
 * destinations, then reconciling the Wine prefixes with no letters. A file that fails is reported
 * and remembered in the result, and the later steps still run.
 */
#include "platform/places/PlaceDestination.h"
#include "platform/places/Places.h"

#include "platform/Report.h"
#include "platform/wine/PrefixDiscovery.h"
#include "platform/wine/WineLetters.h"

#include <algorithm>
#include <exception>

namespace platform {

namespace {

// The prefixes the option enables, then those a search finds, each once.
wine::Prefixes everyKnownPrefix()
{
    wine::Prefixes prefixes = wine::configuredPrefixes();
    for (std::filesystem::path &found : wine::foundPrefixes(wine::environmentSearch())) {
        // Paths compare by their components, not by the folder they reach, so two spellings of one
        // folder would both stay.
        if (std::find(prefixes.begin(), prefixes.end(), found) == prefixes.end())
            prefixes.push_back(std::move(found));
    }
    return prefixes;
}

} // namespace

bool unpublishPlaces(const std::filesystem::path &drives) noexcept
{
    bool served = true;
    const PlaceDestination::LivePlaces none = {[] { return std::vector<Place>{}; },
                                               [] {
                                                   return std::string();
                                               }};
    try {
        // Made directly, since placeDestinations would leave both out under Places=0.
        for (const auto &destination : {gtkBookmarksDestination(drives), kdePlacesDestination()}) {
            try {
                destination->publish(none);
            } catch (const std::exception &error) {
                report(std::string("cannot remove the places: ") + error.what());
                served = false;
            }
        }
        // The call stands left of `&&` so that it runs even when `served` is already false;
        // swapped, a failed bookmarks file would skip the Wine prefixes.
        return wine::reconcileLetters(everyKnownPrefix(), drives, [] { return std::string(); }) &&
               served;
    } catch (const std::exception &error) {
        report(std::string("cannot remove the places: ") + error.what());
        return false;
    }
}

} // namespace platform
