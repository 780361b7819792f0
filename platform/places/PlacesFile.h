#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class MissingFile { Create, Leave };

// Rewrites the file at `path`, which other programs (the file managers) also
// rewrite, with `change` applied to its text under the lock (the empty text for a missing file
// that is to be created). Sorvane's writers take an exclusive flock on the
// file's folder, so they never overlap; the file managers take no lock, so the
// file is read again just before the rename, and when it is no longer the text
// that `change` saw the work starts over on the new text, so that nothing of
// theirs is lost. The new text goes to a temporary file beside it, flushed, with
// the old file's mode, and is renamed over it; a link is written at its target.
// Nothing is written when the text stays the same, when a missing file would be
// empty, or when the file is missing and `missing` is Leave. Throws platform::Error when a step
// fails, when the file is not a regular file, when it changes under every one of a few tries, or
// whatever `change` throws; the file is then as it was.
void rewritePlacesFile(const std::filesystem::path &path, MissingFile missing,
                       const std::function<std::string(std::string_view text)> &change);

} // namespace platform
