#include "platform/places/PlacesFile.h"

#include "platform/profile/FileReplace.h"

namespace platform {

namespace {

// Larger than any places file a user keeps, by far: such a file is not read,
// so it cannot hold a login program's memory.
constexpr std::size_t LargestPlacesFile = std::size_t(16) << 20;

} // namespace

void rewritePlacesFile(const std::filesystem::path &path, MissingFile missing,
                       const std::function<std::string(std::string_view text)> &change)
{
    const detail::ReplaceRules rules{detail::WriterLock::Folder, missing, LargestPlacesFile};
    detail::replaceFile(path, rules, [&](const detail::FileContent &current) {
        return std::optional<std::string>(change(current.text));
    });
}

} // namespace platform
