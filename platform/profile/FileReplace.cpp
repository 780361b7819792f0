#include "platform/profile/FileReplace.h"

#include "platform/Descriptor.h"
#include "platform/Failure.h"
#include "platform/FileLock.h"
#include "platform/Ownership.h"
#include "platform/PlatformError.h"
#include "platform/RegularFile.h"
#include "platform/Report.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::detail {

namespace {

// Marks the temporary files of a file, "<file>.new-" and six characters.
constexpr std::string_view TemporarySuffix = ".new-";

// A file that another program rewrites over and over is given up after these
// many tries, rather than held up for ever.
constexpr int Tries = 5;

void writeAll(int fd, std::string_view text, const std::filesystem::path &path)
{
    while (!text.empty()) {
        const ssize_t count = ::write(fd, text.data(), text.size());
        if (count < 0 && errno != EINTR)
            throw Error(systemFailure("cannot write", path));
        if (count > 0)
            text.remove_prefix(static_cast<std::size_t>(count));
    }
}

// Calls `piece` with each piece of `text` with `splices` made, in order: the
// text between them and their own. Throws Error when they are out of order or
// reach past the end of `text`.
template <typename Piece>
void forEachPiece(std::string_view text, const std::vector<Splice> &splices, Piece piece)
{
    std::size_t at = 0;
    for (const Splice &splice : splices) {
        if (splice.begin < at || splice.end < splice.begin || splice.end > text.size())
            throw Error("the changes to a file's text are out of order");
        piece(text.substr(at, splice.begin - at));
        piece(std::string_view(splice.text));
        at = splice.end;
    }
    piece(text.substr(at));
}

std::size_t splicedSize(std::string_view text, const std::vector<Splice> &splices)
{
    std::size_t size = 0;
    forEachPiece(text, splices, [&](std::string_view piece) { size += piece.size(); });
    return size;
}

// Whether `text` with `splices` made is `text` again, byte for byte.
bool splicedEquals(std::string_view text, const std::vector<Splice> &splices)
{
    if (splicedSize(text, splices) != text.size())
        return false;
    std::size_t at = 0;
    bool same = true;
    forEachPiece(text, splices, [&](std::string_view piece) {
        // A piece of the text where it stood is itself: only what moved or is new is compared.
        same = same && (piece.data() == text.data() + at || text.substr(at, piece.size()) == piece);
        at += piece.size();
    });
    return same;
}

std::filesystem::path folderOf(const std::filesystem::path &file)
{
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// The lock file of `file`, "<file>.lock", when nothing of another user's is
// there: one that a run as root left would keep the user's writes out for good,
// which is said plainly rather than as a permission the user lacks.
std::filesystem::path ownLockFile(const std::filesystem::path &file)
{
    std::filesystem::path lock = file.string() + ".lock";
    requireOwnEntry(lock);
    return lock;
}

// Holds the writer lock of a file for as long as it lives.
class Lock
{
public:
    Lock(WriterLock kind, const std::filesystem::path &file, const std::filesystem::path &folder)
        : kind_(kind), path_(kind == WriterLock::LockFile ? ownLockFile(file) : folder),
          fd_(kind == WriterLock::LockFile
                  ? ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)
                  : ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        const bool lockFile = kind == WriterLock::LockFile;
        if (!fd_.valid())
            throw Error(systemFailure(
                lockFile ? "cannot open the lock file" : "cannot open the folder", path_));
        lockExclusive(fd_.get(), lockFile ? "cannot lock" : "cannot lock the folder", path_);
    }

    // The folder held open when the lock is the folder's; else -1.
    int folder() const { return kind_ == WriterLock::Folder ? fd_.get() : -1; }

private:
    WriterLock kind_;
    std::filesystem::path path_;
    Descriptor fd_;
};

// A folder open for its entries: `held` when that is the folder held open
// already, else opened here for as long as this lives; -1 when it cannot be.
class OpenFolder
{
public:
    OpenFolder(const std::filesystem::path &folder, int held)
        : opened_(held >= 0 ? -1 : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
          fd_(held >= 0 ? held : opened_.get())
    {}

    int get() const { return fd_; }

private:
    Descriptor opened_;
    int fd_;
};

// Removes the temporary files of `file` that writers killed in the middle of a
// write left in `folder`, listed through `held` when that is the folder held
// open already (opened for the lock and read nowhere else, so it reads from its
// start). Called only under the writer lock, which every writer of `file` takes
// before it makes a temporary file, so each one found is such a leftover. One
// that cannot be removed is left: it takes room but harms no reader.
void removeLeftovers(const std::filesystem::path &folder, int held,
                     const std::filesystem::path &file)
{
    const std::string prefix = file.filename().string() + std::string(TemporarySuffix);
    const OpenFolder listed(folder, held);
    const int directory = listed.get();
    if (directory < 0)
        return;
    alignas(dirent64) char entries[32768];
    ssize_t count = 0;
    while ((count = ::getdents64(directory, entries, sizeof entries)) > 0) {
        for (ssize_t at = 0; at < count;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(entries + at);
            const std::string_view name = entry->d_name;
            if (name.size() == prefix.size() + 6 && name.starts_with(prefix))
                ::unlinkat(directory, entry->d_name, 0);
            at += entry->d_reclen;
        }
    }
}

// Flushes `folder`, through `held` when that is the folder held open already.
void flushFolder(const std::filesystem::path &folder, int held)
{
    const OpenFolder directory(folder, held);
    if (directory.get() < 0 || ::fsync(directory.get()) != 0)
        throw Error(systemFailure("cannot flush the folder", folder));
}

// Whether the regular file at `path` holds exactly `text`: compared as it is
// read, a chunk at a time, without a copy of the whole file. Throws as
// openRegularFile does, and Error when a read fails.
bool holdsBytes(const std::string &path, std::string_view text)
{
    const Descriptor file = openRegularFile(path);
    if (!file.valid())
        return false;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw Error(systemFailure("cannot read", path), Error::Kind::FileNotReadable);
        if (count == 0)
            return text.empty();
        const auto size = static_cast<std::size_t>(count);
        if (size > text.size() || std::memcmp(buffer, text.data(), size) != 0)
            return false;
        text.remove_prefix(size);
    }
}

enum class Swap { Done, Unsupported, Lost };

bool sameFile(const FileStamp &a, const FileStamp &b)
{
    return a.device == b.device && a.inode == b.inode;
}

enum class Outcome { Refused, Unchanged, Written };

// A temporary file "<file>.new-XXXXXX" beside `file`, removed again when it goes
// unless it was renamed over it. After an exchange it holds the displaced file,
// which goes with it.
class TemporaryFile
{
public:
    explicit TemporaryFile(const std::filesystem::path &file)
        : file_(file), path_(file.string() + std::string(TemporarySuffix) + "XXXXXX"),
          fd_(::mkstemp(path_.data()))
    {
        if (!fd_.valid())
            throw Error(systemFailure("cannot create a temporary file beside", file));
    }
    ~TemporaryFile()
    {
        if (!renamed_)
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    const std::string &path() const { return path_; }

    // The stamp of what is at this file's name now; a default one when nothing is.
    FileStamp stampHere() const
    {
        struct stat status
        {};
        return ::lstat(path_.c_str(), &status) == 0 ? stampOf(status) : FileStamp();
    }

    // This file's own bytes, as written.
    const FileStamp &own() const { return own_; }

    // What is at this file's name now, held open so that its inode cannot be
    // freed and its number given to a new file while it is compared; an invalid
    // descriptor when nothing is there.
    Descriptor holdHere() const
    {
        return Descriptor(::open(path_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    }

    // Writes `text` with `splices` made, gives the file `mode` when there is one
    // (else it stays 0600), flushes it as `durability` says and closes it.
    void write(std::string_view text, const std::vector<Splice> &splices,
               std::optional<mode_t> mode, Durability durability)
    {
        forEachPiece(text, splices,
                     [&](std::string_view piece) { writeAll(fd_.get(), piece, path_); });
        if (mode && ::fchmod(fd_.get(), *mode) != 0)
            throw Error(systemFailure("cannot set the mode of", path_));
        if (durability == Durability::Flushed && ::fsync(fd_.get()) != 0)
            throw Error(systemFailure("cannot flush", path_));
        struct stat status
        {};
        if (::fstat(fd_.get(), &status) != 0)
            throw Error(systemFailure("cannot examine", path_));
        own_ = stampOf(status);
        // Once another writer renames over it, nothing else would keep its
        // inode, whose number would then be free for that writer's next file.
        if (!ownHeld_.emplace(::dup(fd_.get())).valid())
            throw Error(systemFailure("cannot hold", path_));
        if (fd_.close() != 0)
            throw Error(systemFailure("cannot close", path_));
    }

    // Exchanges this file with the file; Lost when the file is no longer there.
    Swap exchange() const { return renameWith(RENAME_EXCHANGE, ENOENT, "cannot replace"); }

    // Moves this file to the file's name, where nothing may be; Lost when another
    // writer made the file meanwhile.
    Swap createFile()
    {
        const Swap swap = renameWith(RENAME_NOREPLACE, EEXIST, "cannot create");
        renamed_ = swap == Swap::Done;
        return swap;
    }

    void renameOver()
    {
        if (::rename(path_.c_str(), file_.c_str()) != 0)
            throw Error(systemFailure("cannot replace", file_));
        renamed_ = true;
    }

private:
    // renameat2 with `flags`: Unsupported where the file system cannot, Lost
    // when it fails with `lost`.
    Swap renameWith(unsigned flags, int lost, const char *what) const
    {
        if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, file_.c_str(), flags) == 0)
            return Swap::Done;
        if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)
            return Swap::Unsupported;
        if (errno == lost)
            return Swap::Lost;
        throw Error(systemFailure(what, file_));
    }

    std::filesystem::path file_;
    std::string path_;
    Descriptor fd_;
    std::optional<Descriptor> ownHeld_;
    FileStamp own_;
    bool renamed_ = false;
};

// The replace under the lock, made again on the text of another writer that got
// in between, a few times at most.
class Replace
{
public:
    // `heldFolder` is the folder of `target` when the lock holds it open, else -1.
    Replace(const std::filesystem::path &target, int heldFolder, const ReplaceRules &rules,
            const FileEdit &edit)
        : target_(target), heldFolder_(heldFolder), rules_(rules), edit_(edit)
    {}

    Outcome run()
    {
        FileContent base = read(target_);
        for (int attempt = 0; attempt < Tries; ++attempt) {
            if (!base.mode && rules_.missing == MissingFile::Leave)
                return Outcome::Unchanged;
            const std::optional<std::vector<Splice>> next = edit_(base);
            if (!next)
                return Outcome::Refused;
            if (base.mode ? splicedEquals(base.text, *next) : splicedSize(base.text, *next) == 0)
                return Outcome::Unchanged;
            TemporaryFile temporary(target_);
            temporary.write(base.text, *next, base.mode, rules_.durability);
            const Swap swap = base.mode ? temporary.exchange() : temporary.createFile();
            if (swap == Swap::Done && (!base.mode || displacedOnly(temporary, base)))
                return settled();
            if (swap == Swap::Unsupported) {
                // Today's way: the narrowest window a plain rename leaves.
                FileContent now = read(target_);
                if (now.mode.has_value() == base.mode.has_value() && now.text == base.text) {
                    temporary.renameOver();
                    return settled();
                }
                base = std::move(now);
                continue;
            }
            base = read(target_);
        }
        throw Error(target_.string() + " kept changing while it was rewritten");
    }

private:
    FileContent read(const std::filesystem::path &path) const
    {
        return readContent(path, rules_.largest);
    }

    // Flushes the folder as the rules ask, once the new file is in place and while
    // the displaced one is still there: its removal need not last, for one that a
    // crash leaves is a leftover that the next writer removes under the lock, and
    // a flush after it would carry the freeing of its blocks too.
    Outcome settled() const
    {
        if (rules_.durability == Durability::WholeOnly)
            return Outcome::Written;
        try {
            flushFolder(folderOf(target_), heldFolder_);
        } catch (const Error &flush) {
            report(flush.what());
        }
        return Outcome::Written;
    }

    // Whether the exchange displaced exactly the file that `base` was read from.
    // When not, another writer's file is put back at once, before that writer
    // or any other reader can find it gone.
    bool displacedOnly(const TemporaryFile &temporary, const FileContent &base) const
    {
        bool same = temporary.stampHere() == base.stamp;
        try {
            // A writer in place within one tick of the clock leaves the stamp as it was.
            same = same && holdsBytes(temporary.path(), base.text);
        } catch (...) {
            putBack(temporary);
            throw;
        }
        if (!same)
            putBack(temporary);
        return same;
    }

    // Exchanges the displaced file back. A writer may rename its file over the
    // target at any moment in between (this process can be held up between any
    // two steps): what an exchange brings out that this writer has not seen
    // there before is the newest file, what the target would hold without
    // Sorvane, and goes back in turn.
    //
    // Every file seen is held open until the end, so that none of their inode
    // numbers can come back as a writer's new file and pass for one seen.
    void putBack(const TemporaryFile &temporary) const
    {
        std::vector<Descriptor> held;
        held.push_back(temporary.holdHere());
        std::vector<FileStamp> seen = {temporary.own(), temporary.stampHere()};
        for (int swap = 0; swap < Tries; ++swap) {
            if (temporary.exchange() != Swap::Done)
                break;
            held.push_back(temporary.holdHere());
            const FileStamp out = temporary.stampHere();
            if (std::any_of(seen.begin(), seen.end(),
                            [&](const FileStamp &file) { return sameFile(file, out); }))
                return;
            seen.push_back(out);
        }
        report(failureMessage("cannot put back", target_, "another writer's text is lost"));
    }

    const std::filesystem::path &target_;
    int heldFolder_;
    const ReplaceRules &rules_;
    const FileEdit &edit_;
};

} // namespace

void requireOwnReplace(const std::filesystem::path &path, const ReplaceRules &rules)
{
    const std::filesystem::path target = ownWriteTarget(path);
    requireOwnPlaceFor(folderOf(target));
    if (rules.lock == WriterLock::LockFile)
        ownLockFile(target);
}

std::string splicedText(std::string_view text, const std::vector<Splice> &splices)
{
    std::string spliced;
    // Room for all of it at once: a large text is not copied again as it grows.
    spliced.reserve(splicedSize(text, splices));
    forEachPiece(text, splices, [&](std::string_view piece) { spliced += piece; });
    return spliced;
}

bool replaceFile(const std::filesystem::path &path, const ReplaceRules &rules,
                 const FileChange &change)
{
    return editFile(path, rules,
                    [&](const FileContent &current) -> std::optional<std::vector<Splice>> {
                        std::optional<std::string> next = change(current);
                        if (!next)
                            return std::nullopt;
                        std::vector<Splice> whole(1);
                        whole[0] = {0, current.text.size(), std::move(*next)};
                        return whole;
                    });
}

bool editFile(const std::filesystem::path &path, const ReplaceRules &rules, const FileEdit &edit)
{
    const std::filesystem::path target = ownWriteTarget(path);
    // Before anything is created beside it: a file linked to /dev/null must not
    // get a lock file into /dev, let alone the device replaced. The file is read
    // only under the lock.
    const bool present = checkWritableAsFile(target);
    const std::filesystem::path folder = folderOf(target);
    // A missing file that would stay missing needs no folder and no lock.
    if (!present) {
        if (rules.missing == MissingFile::Leave)
            return true;
        const std::optional<std::vector<Splice>> first = edit(FileContent{});
        if (!first || splicedSize({}, *first) == 0)
            return first.has_value();
    }
    createOwnFolders(folder, 0777);

    const Lock lock(rules.lock, target, folder);
    removeLeftovers(folder, lock.folder(), target);
    return Replace(target, lock.folder(), rules, edit).run() != Outcome::Refused;
}

} // namespace platform::detail
