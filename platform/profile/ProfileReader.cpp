#include "platform/profile/ProfileReader.h"

#include "platform/Failure.h"
#include "platform/PlatformError.h"
#include "platform/RegularFile.h"
#include "platform/profile/FileContent.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::detail {

ProfileReader::ProfileReader(const std::string &path)
    : path_(path), file_(open(path_, size_)), ended_(!file_.valid())
{}

Descriptor ProfileReader::open(const std::string &path, std::size_t &size)
{
    struct stat status;
    Descriptor file = openRegularFile(path, &status);
    size = file.valid() ? std::size_t(status.st_size) : 0;
    return file;
}

std::string_view ProfileReader::next()
{
    if (decodedWhole_)
        return decoded_;
    do
        read();
    while (!encodingKnown_ && kept_ < 2 && !ended_);
    if (!encodingKnown_) {
        encodingKnown_ = true;
        if (isUtf16Text({buffer_, kept_})) {
            std::string bytes(buffer_, kept_);
            if (!ended_)
                bytes += readAll(file_, path_);
            decoded_ = profileText(bytes);
            decodedWhole_ = ended_ = true;
            return decoded_;
        }
    }
    return {buffer_, kept_};
}

void ProfileReader::read()
{
    if (ended_)
        return;
    if (capacity_ - kept_ < ChunkSize / 2) {
        auto larger = std::make_unique_for_overwrite<char[]>(capacity_ * 2);
        std::memcpy(larger.get(), buffer_, kept_);
        grown_ = std::move(larger);
        buffer_ = grown_.get();
        capacity_ *= 2;
    }
    const std::size_t room = capacity_ - kept_;
    ssize_t count = 0;
    while ((count = ::read(file_.get(), buffer_ + kept_, room)) < 0 && errno == EINTR) {
    }
    if (count < 0)
        throw Error(systemFailure("cannot read", path_), Error::Kind::FileNotReadable);
    kept_ += std::size_t(count);
    offset_ += std::size_t(count);
    // A read that comes back short at the size the file had when it was opened
    // is at its end: a small file costs one read, not a second one that finds
    // nothing. A file that grew meanwhile is read on until a read finds nothing.
    ended_ = count == 0 || (offset_ == size_ && std::size_t(count) < room);
}

void ProfileReader::drop(std::size_t consumed)
{
    std::memmove(buffer_, buffer_ + consumed, kept_ - consumed);
    kept_ -= consumed;
}

} // namespace platform::detail
