#pragma once

#include "platform/wine/WineOption.h"

#include <filesystem>
#include <string>
#include <vector>

// Where the Wine prefixes of the option are: the folders listed, or those found.
namespace platform::wine {

// The places a search for prefixes looks at; an empty one is not looked at.
struct PrefixSearch
{
    std::filesystem::path home;     // the user's home folder
    std::filesystem::path dataHome; // $XDG_DATA_HOME when absolute
    std::string winePrefix;         // $WINEPREFIX as set
};

// The search places of this process's environment. Never throws: without a home
// folder, only what does not depend on it is searched.
PrefixSearch environmentSearch();

// The prefixes found, in this order: Wine's default prefix ($WINEPREFIX when set,
// else ~/.wine) when it is absolute and holds a dosdevices entry; then every
// Bottles bottle, the folders of <data home>/bottles/bottles (the data home is
// $XDG_DATA_HOME, else ~/.local/share) and of the Flatpak's
// ~/.var/app/com.usebottles.bottles/data/bottles/bottles, each in name order,
// hidden ones left out. Folders are only listed here, never opened.
std::vector<std::filesystem::path> foundPrefixes(const PrefixSearch &search);

// The prefixes `option` enables: those found when it is automatic, else its
// folders, a leading "~/" (or a lone "~") standing for the home folder. Absolute
// folders come lexically normal; a relative one is kept as written, so that the
// prefix operations refuse it by name. Each prefix is listed once, first place kept.
std::vector<std::filesystem::path> enabledPrefixes(const WinePrefixesChoice &option,
                                                   const PrefixSearch &search);

// The id of the Flatpak whose own folder, <home>/.var/app/<id>/, holds the
// absolute `prefix` ("com.usebottles.bottles" for a Flatpak bottle); empty when
// it lies elsewhere or `home` is empty. Only the path is looked at. Pure.
std::string flatpakAppOf(const std::filesystem::path &prefix, const std::filesystem::path &home);

// The prefixes that the store's [Options] WinePrefixes value enables, searched
// in this process's environment; none when the value is empty. Never throws.
std::vector<std::filesystem::path> configuredPrefixes();

} // namespace platform::wine
