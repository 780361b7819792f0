#pragma once

#include "platform/places/Place.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One place where the live mappings are published for other programs to show.
// Each destination keeps its own entries marked as Sorvane's and touches nothing else.
class PlaceDestination
{
public:
    // The live mappings, read anew at each call. A destination calls one while
    // it holds its own lock, so that of two publishers the later one sees every
    // mapping the earlier one saw, and the last word is always the whole truth.
    struct LivePlaces
    {
        std::function<std::vector<Place>()> places; // each with where it leads and its name
        std::function<std::string()> letters; // only their upper-case letters: quicker to read
    };

    virtual ~PlaceDestination() = default;

    // Makes Sorvane's entries of this destination exactly what `live` returns.
    // Throws platform::Error when that fails; the destination is then as it was.
    virtual void publish(const LivePlaces &live) const = 0;
};

// The destinations that the store's [Options] turn on, in the order they are
// served: the GTK bookmarks and the KDE places unless Places=0, then the Wine
// prefixes that WinePrefixes enables, whose letters lead into `drives`.
std::vector<std::unique_ptr<PlaceDestination>>
placeDestinations(const std::filesystem::path &drives);

// The GTK bookmarks file, $XDG_CONFIG_HOME/gtk-3.0/bookmarks, else
// ~/.config/gtk-3.0/bookmarks, read by the GTK file managers and file dialogs;
// created with its folder when missing. Sorvane's lines there are those of the
// links in `drives`.
std::unique_ptr<PlaceDestination> gtkBookmarksDestination(const std::filesystem::path &drives);

// The KDE places file, $XDG_DATA_HOME/user-places.xbel, else
// ~/.local/share/user-places.xbel, read by the KDE file manager and dialogs;
// never created: KDE writes its default places into it when it makes it, and a
// file holding only Sorvane's would hide them.
std::unique_ptr<PlaceDestination> kdePlacesDestination();

// The dosdevices folders of `prefixes`: each live mapping as the lower-case
// letter link to its link in `drives` (in a Flatpak's prefix, to its folder),
// where the prefix has no entry of its own for the letter. A prefix that cannot be served is
// reported and never throws.
std::unique_ptr<PlaceDestination>
winePrefixesDestination(const std::filesystem::path &drives,
                        std::vector<std::filesystem::path> prefixes);

} // namespace platform
