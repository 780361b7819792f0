// The SUBST stand-in's reading of its arguments. Input: the arguments separated
// by 0x01 (the empty input is no argument at all). Properties: a request names
// one drive, A to Z, whose link name is that letter and a colon, so no argument
// can make a link anywhere but in the drives folder; it maps exactly the folder
// given, unmaps only for "/D", and lists only without arguments; anything else is
// refused with a message; the same arguments always read the same.
#include "fuzz/Property.h"
#include "platform/drives/Subst.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

using fuzzing::require;
using platform::SubstRequest;

namespace {

constexpr std::size_t MaxArguments = 8;

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

void checkRequest(const SubstRequest &request, const std::vector<std::string> &arguments)
{
    if (request.action == SubstRequest::Action::List) {
        require(arguments.empty(), "arguments read as a listing");
        return;
    }
    require(arguments.size() == 2, "a mapping or removal from other than two arguments");
    require(request.letter >= 'A' && request.letter <= 'Z', "a drive letter outside A to Z");
    require(arguments[0].size() == 2 && upper(arguments[0][0]) == request.letter &&
                arguments[0][1] == ':',
            "a drive that is not the letter given and a colon");
    require(request.drive == arguments[0], "the drive is not kept as given");
    require(platform::driveLinkName(request.letter) == std::string{request.letter, ':'},
            "a link name other than the letter and a colon");
    const bool unmapSwitch =
        arguments[1].size() == 2 && arguments[1][0] == '/' && upper(arguments[1][1]) == 'D';
    if (request.action == SubstRequest::Action::Unmap) {
        require(unmapSwitch, "a removal without /D");
    } else {
        require(!unmapSwitch, "/D read as a folder");
        require(request.folder == arguments[1], "the folder is not the one given");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    std::vector<std::string> arguments;
    if (!input.empty()) {
        for (const std::string_view argument : fuzzing::fields(input, MaxArguments))
            arguments.emplace_back(argument);
    }
    const auto parsed = platform::parseSubstArguments(arguments);
    require(platform::parseSubstArguments(arguments) == parsed, "a second reading differs");
    if (const auto *message = std::get_if<std::string>(&parsed))
        require(!message->empty(), "a refusal without a message");
    else
        checkRequest(std::get<SubstRequest>(parsed), arguments);
    return 0;
}
