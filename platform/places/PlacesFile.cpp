#include "platform/places/PlacesFile.h"

#include "platform/profile/FileReplace.h"

namespace platform {

namespace {

// Larger than any places file a user keeps, by far: such a file is not read,
// so it cannot hold a login program's memory.
constexpr std::size_t LargestPlacesFile = std::size_t(16) << 20;

detail::ReplaceRules placesRules(MissingFile missing)
{
    return {detail::WriterLock::Folder, missing, LargestPlacesFile};
}

} // namespace

void rewritePlacesFile(const std::filesystem::path &path, MissingFile missing,
                       const std::function<std::string(std::string_view text)> &change)
{
    detail::replaceFile(path, placesRules(missing), [&](const detail::FileContent &current) {
        return std::optional<std::string>(change(current.text));
    });
}

void editPlacesFile(const std::filesystem::path &path, MissingFile missing,
                    const std::function<std::vector<detail::Splice>(std::string_view text)> &edit)
{
    detail::editFile(path, placesRules(missing), [&](const detail::FileContent &current) {
        return std::optional<std::vector<detail::Splice>>(edit(current.text));
    });
}

} // namespace platform
