#include "platform/profile/ProfileFile.h"

#include "platform/Failure.h"
#include "platform/PlatformError.h"
#include "platform/Report.h"
#include "platform/profile/FileContent.h"
#include "platform/profile/FileReplace.h"
#include "platform/profile/ProfileEdit.h"
#include "platform/profile/ProfileFormat.h"

// The writer lives apart from the reader so that a program that only reads the
// store (the restorer) links no code that could change it.
namespace platform {

namespace {

using detail::FileContent;

// The store's replace: under a lock file beside it, made when missing.
const detail::ReplaceRules StoreRules{detail::WriterLock::LockFile, MissingFile::Create, {}};

// The text of `current` changed as setProfileValue changes it, in the file's own
// encoding; nullopt when the change is refused. Throws Error when a UTF-16LE file
// would not come back byte for byte through its decoding (a write would then
// alter lines it does not touch) or the value cannot be put in its encoding.
std::optional<std::string> changedBytes(const FileContent &current, std::string_view section,
                                        std::string_view key, std::string_view value,
                                        const std::filesystem::path &path)
{
    if (!detail::isUtf16Text(current.text))
        return setProfileValue(current.text, section, key, value);
    const std::string text = detail::profileText(current.text);
    if (detail::inEncodingOf(current.text, text) != current.text)
        throw Error(failureMessage("refusing to change", path, "it is not UTF-16 text throughout"));
    const std::optional<std::string> changed = setProfileValue(text, section, key, value);
    if (!changed)
        return std::nullopt;
    return detail::inEncodingOf(current.text, *changed);
}

// The write itself: the store's replace under a lock file beside it, so that
// Sorvane's writers never overlap. False when the text is refused; throws Error
// when a step of the file system fails or the target is something other than a
// regular file or nothing. Every failure leaves the store as it was.
bool writeProfile(std::string_view section, std::string_view key, std::string_view value,
                  const std::filesystem::path &path)
{
    return detail::replaceFile(path, StoreRules, [&](const FileContent &current) {
        return changedBytes(current, section, key, value, path);
    });
}

} // namespace

void requireOwnProfile(std::string_view fileName)
{
    detail::requireOwnReplace(profilePath(fileName), StoreRules);
}

bool writePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view fileName)
{
    try {
        return writeProfile(section, key, value, profilePath(fileName));
    } catch (const std::exception &error) {
        // Callers only see the flag; the reason goes where the program reports.
        report(error.what());
        return false;
    }
}

} // namespace platform
