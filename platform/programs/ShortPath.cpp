#include "platform/programs/ShortPath.h"

#include "platform/AbsolutePath.h"
#include "platform/programs/CommandLine.h"

#include <sys/stat.h>

namespace platform {

std::string shortPathName(std::string_view path)
{
    if (path.empty())
        return "";
    // Examined by stat itself, which std::filesystem::exists is, less the
    // splitting of the path into its parts: a restore asks once per slot.
    // What cannot be examined, for whatever reason, has no short form.
    struct stat status;
    if (::stat(std::string(path).c_str(), &status) != 0)
        return "";
    return quoteArgument(absolutePathForm(path));
}

} // namespace platform
