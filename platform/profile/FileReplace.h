#pragma once

#include "platform/profile/FileContent.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What a replace does when the file is missing: create it, or leave it missing.
enum class MissingFile { Create, Leave };

} // namespace platform

// Replacing a file whole by rename, the one way every writer of a file that others
// read goes: the store, and the file managers' places files.
namespace platform::detail {

// Which lock keeps Sorvane's own writers of a file from overlapping.
enum class WriterLock {
    // An flock on "<file>.lock" beside it, made when missing: the store's.
    LockFile,
    // An flock on the file's folder: for files in the user's configuration
    // folders, which get no file of ours beside them.
    Folder,
};

// Whether a replace that counts is on the disk, or only whole.
enum class Durability {
    // The new file and its folder are flushed before the replace returns: the
    // file survives a power cut as it was written, for files kept for good.
    Flushed,
    // Nothing is flushed: a reader finds the old file or the new one whole,
    // never a part, but a power cut may take the change. For what lasts only as
    // long as the login (the runtime folder is in memory then), where a flush
    // is a wait on the disk for nothing.
    WholeOnly,
};

struct ReplaceRules
{
    WriterLock lock = WriterLock::LockFile;
    MissingFile missing = MissingFile::Create;
    // A file larger than this is neither read nor replaced.
    std::optional<std::size_t> largest;
    Durability durability = Durability::Flushed;
};

// The new bytes of a file from its current content (no mode and no bytes when it
// is missing); nullopt refuses the change.
using FileChange = std::function<std::optional<std::string>(const FileContent &current)>;

// One change to a text: its bytes [begin, end) become `text`.
struct Splice
{
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string text;
};

// The new bytes of a file as changes to its current text, which a large file
// that changes in a few places is written from without a copy of it whole:
// each within the text and none before the end of the one before it. nullopt
// refuses the change.
using FileEdit = std::function<std::optional<std::vector<Splice>>(const FileContent &current)>;

// `text` with `splices` (in order, as FileEdit has them) made. Throws Error
// when they are out of order or reach past the end of `text`. Pure.
std::string splicedText(std::string_view text, const std::vector<Splice> &splices);

// Replaces the file at `path` with what `change` makes of it, under the writer
// lock of `rules`. Only what is the effective user's is written, locked or
// replaced: a link is written at its target when the link and the target are
// theirs (ownWriteTarget), missing folders are made only where createOwnFolders
// makes them, and a lock file of another user's is refused. Nothing is written when the
// bytes stay the same, when a missing file would be empty, or when the file is
// missing and `rules.missing` is Leave; nothing is created beside the file then,
// nor when the change is refused.
//
// Other programs (the file managers, an editor) write the file without a lock,
// so the new bytes go to a temporary file beside it, flushed and with the file's
// mode (flushed unless `rules.durability` says WholeOnly), that is exchanged with the file
// (renameat2 RENAME_EXCHANGE): what that displaced is compared with what `change` was given, and
// when another writer got in between, `change` is applied to that writer's text, which is exchanged
// in again, a few times at most. Where the file system cannot exchange, the file is read again just
// before a plain rename instead, which narrows that window.
//
// Returns false when `change` refused, true when the file holds the change (or
// needed none). Once the new file is in place the write counts: a folder flush
// that fails after it goes to platform::report. Throws NotOwnedError as said
// above, and Error when the file is not a regular file, is larger than
// `rules.largest`, keeps changing under every try, or a step fails, and whatever
// `change` throws; the file then holds what it held (or what another writer put
// there).
bool replaceFile(const std::filesystem::path &path, const ReplaceRules &rules,
                 const FileChange &change);

// replaceFile with the new bytes made by `edit` as splices of the current text
// (of the empty text when the file is missing), written piece by piece. Throws
// as replaceFile does, and Error when the splices are out of order or reach
// past the end of the text.
bool editFile(const std::filesystem::path &path, const ReplaceRules &rules, const FileEdit &edit);

// Throws NotOwnedError when replaceFile(path, rules, ...) would refuse the file,
// its folder (or the folder it would be made in) or its lock file for being
// another user's; changes nothing. Throws Error when one cannot be examined.
void requireOwnReplace(const std::filesystem::path &path, const ReplaceRules &rules);

} // namespace platform::detail
