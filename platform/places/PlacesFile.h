#pragma once

#include "platform/profile/FileReplace.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Rewrites the file at `path`, which other programs (the file managers) also
// rewrite without a lock, with `change` applied to its text (the empty text for
// a missing file that is to be created), so that nothing of theirs is lost: the
// replace of detail::replaceFile under an flock on the file's folder, which every
// writer of Sorvane's takes. A file larger than 16 MiB is left alone. Throws
// platform::Error when a step fails, when the file is not a regular file or is
// too large, when it changes under every one of a few tries, or whatever
// `change` throws; the file is then as it was.
void rewritePlacesFile(const std::filesystem::path &path, MissingFile missing,
                       const std::function<std::string(std::string_view text)> &change);

// rewritePlacesFile with the new text made by `edit` as splices of the current
// one (in order, as detail::FileEdit has them): for a file that may be large and
// changes in a few places. Throws as rewritePlacesFile does.
void editPlacesFile(const std::filesystem::path &path, MissingFile missing,
                    const std::function<std::vector<detail::Splice>(std::string_view text)> &edit);

} // namespace platform
