/*
 * Builds the list of destinations that the options turn on and implements the two that are single
 * files. Each publish works out its file's path anew and passes a callback to the places-file
 * writer, which runs it on the current text. The Wine destination is built elsewhere and joins the
 * list last.
 */
#include "platform/places/PlaceDestination.h"

#include "platform/Environment.h"
#include "platform/places/GtkBookmarks.h"
#include "platform/places/KdePlaces.h"
#include "platform/places/Places.h"
#include "platform/places/PlacesFile.h"
#include "platform/profile/StoreOptions.h"
#include "platform/wine/PrefixDiscovery.h"

namespace platform {

namespace {

// The fallback is used when xdgFolder gives an empty path: without XDG_DATA_HOME, the KDE file is
// .local/share/user-places.xbel under the home folder.
std::filesystem::path baseFolder(const char *variable, const std::filesystem::path &fallback)
{
    const std::filesystem::path folder = xdgFolder(variable);
    return folder.empty() ? homeFolder() / fallback : folder;
}

class GtkBookmarks : public PlaceDestination
{
public:
    explicit GtkBookmarks(const std::filesystem::path &drives) : drives_(drives) {}

    void publish(const LivePlaces &live) const override
    {
        // live.places() is called inside the callback, under the folder lock. Read before it, the
        // list could be older than what another publisher has just written, and would undo that.
        rewritePlacesFile(
            baseFolder("XDG_CONFIG_HOME", ".config") / "gtk-3.0" / "bookmarks", MissingFile::Create,
            [&](std::string_view text) { return gtkBookmarksWith(text, live.places(), drives_); });
    }

private:
    std::filesystem::path drives_;
};

class KdePlaces : public PlaceDestination
{
public:
    void publish(const LivePlaces &live) const override
    {
        editPlacesFile(
            baseFolder("XDG_DATA_HOME", ".local/share") / "user-places.xbel", MissingFile::Leave,
            [&](std::string_view text) { return kdePlacesSplices(text, live.places()); });
    }
};

} // namespace

std::vector<std::unique_ptr<PlaceDestination>>
placeDestinations(const std::filesystem::path &drives)
{
    std::vector<std::unique_ptr<PlaceDestination>> destinations;
    // Only the exact text "0" turns these two off; a value such as "no" leaves them on.
    if (storeOption(PlacesOption) != "0") {
        destinations.push_back(gtkBookmarksDestination(drives));
        destinations.push_back(kdePlacesDestination());
    }
    // Outside the test above, so Places=0 with one configured prefix still gives a list of one
    // destination.
    if (std::vector<std::filesystem::path> prefixes = wine::configuredPrefixes(); !prefixes.empty())
        destinations.push_back(winePrefixesDestination(drives, std::move(prefixes)));
    return destinations;
}

std::unique_ptr<PlaceDestination> gtkBookmarksDestination(const std::filesystem::path &drives)
{
    return std::make_unique<GtkBookmarks>(drives);
}

std::unique_ptr<PlaceDestination> kdePlacesDestination()
{
    return std::make_unique<KdePlaces>();
}

} // namespace platform
