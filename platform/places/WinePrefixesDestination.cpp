#include "platform/places/PlaceDestination.h"

#include "platform/wine/WineLetters.h"

namespace platform {

namespace {

class WinePrefixes : public PlaceDestination
{
public:
    WinePrefixes(const std::filesystem::path &drives, std::vector<std::filesystem::path> prefixes)
        : drives_(drives), prefixes_(std::move(prefixes))
    {}

    void publish(const LivePlaces &live) const override
    {
        // Per prefix, under its lock: the letters alone, one listing of the
        // drives folder with no link read.
        wine::reconcileLetters(prefixes_, drives_, live.letters);
    }

private:
    std::filesystem::path drives_;
    std::vector<std::filesystem::path> prefixes_;
};

} // namespace

std::unique_ptr<PlaceDestination>
winePrefixesDestination(const std::filesystem::path &drives,
                        std::vector<std::filesystem::path> prefixes)
{
    return std::make_unique<WinePrefixes>(drives, std::move(prefixes));
}

} // namespace platform
