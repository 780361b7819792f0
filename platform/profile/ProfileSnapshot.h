#pragma once

#include "platform/profile/IndexedProfile.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// One reading of a profile file that answers every getPrivateProfileString of
// that file made by this thread while the snapshot lives, so that one pass (a
// restore, a rebuild of the slot list) reads the file once and sees one version
// of it whole, whatever a writer renames over it meanwhile. The answers are
// exactly those that reading the file on each call would give while it does not
// change: the value, the default for a missing file, section or key, and for a
// file that cannot be read the default, its reason reported as a read reports
// it. A write of this process made while the snapshot lives is not seen by it:
// take one only over a pass that reads. Snapshots nest; the innermost of a file
// answers. Not to be moved between threads.
class ProfileSnapshot
{
public:
    // Reads `fileName` (resolved as getPrivateProfileString resolves it) now,
    // once. Never throws for the file: what a read would fail with is kept and
    // answered with.
    explicit ProfileSnapshot(std::string_view fileName);
    ~ProfileSnapshot();
    ProfileSnapshot(const ProfileSnapshot &) = delete;
    ProfileSnapshot &operator=(const ProfileSnapshot &) = delete;

    // The snapshot of this thread that answers for the file at `path`; nullptr
    // when none does.
    static const ProfileSnapshot *answering(std::string_view path);

    // getPrivateProfileString's answer from this reading.
    std::string value(std::string_view section, std::string_view key,
                      std::string_view defaultValue) const;

private:
    std::string path_;                   // empty when it could not be resolved
    std::optional<IndexedProfile> text_; // nullopt when missing or unreadable
    std::string failure_;                // why it could not be read, else empty
    const ProfileSnapshot *outer_;
};

} // namespace platform
