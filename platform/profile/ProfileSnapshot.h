#pragma once

#include "platform/profile/ProfileReader.h"
#include "platform/profile/SectionCapture.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One reading of a profile file that answers every getPrivateProfileString of
// the sections it is made for, made by this thread while the snapshot lives, so
// that one pass (a restore, a rebuild of the slot list) reads the file once and
// sees one version of those sections whole, whatever a writer renames over it
// meanwhile: the file is opened when the snapshot is made and read through once,
// only as far as the questions need, keeping those sections and nothing else of
// it. The answers are exactly those that reading the file on each call would
// give while it does not change: the value, the default for a missing file,
// section or key, and for a file that cannot be read the default, its reason
// reported as a read reports it. A read of another section of the file reads
// the file, as it does without a snapshot. Reads that name the file as the
// snapshot was named are its, without resolving the name again: one pass reads
// one file, wherever the environment that locates it points meanwhile. A write
// of this process made while the snapshot lives is not seen by it: take one
// only over a pass that reads.
// Snapshots nest; the innermost of a file that holds the section answers. Not
// to be moved between threads.
class ProfileSnapshot
{
public:
    // Opens `fileName` (resolved as getPrivateProfileString resolves it) now, to
    // answer for `sections`, whose names must outlive the snapshot. Never throws
    // for the file: what a read would fail with is kept and answered with.
    ProfileSnapshot(std::string_view fileName, const std::vector<std::string_view> &sections);
    ~ProfileSnapshot();
    ProfileSnapshot(const ProfileSnapshot &) = delete;
    ProfileSnapshot &operator=(const ProfileSnapshot &) = delete;

    // The innermost snapshot of this thread that answers for `section` of the
    // file named `fileName`, `index` set to that section's in it; null when none
    // does.
    static const ProfileSnapshot *answering(std::string_view fileName, std::string_view section,
                                            std::size_t &index);

    // getPrivateProfileString's answer for `key` in the section `index` that
    // answering found.
    std::string value(std::size_t index, std::string_view key, std::string_view defaultValue) const;

private:
    std::string fileName_; // as named; empty when it could not be resolved
    std::string path_;     // where it was resolved to, which the reader looks at
    // The reading goes on as the questions need it; what it answers never changes.
    mutable SectionCapture sections_;
    mutable std::optional<detail::ProfileReader> reader_; // open until every section is known
    mutable std::string failure_;                         // why it could not be read, else empty
    const ProfileSnapshot *outer_;
};

} // namespace platform
