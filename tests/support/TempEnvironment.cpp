#include "tests/support/TempEnvironment.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace {

// In /var/tmp, which outlives a reboot, and not in /tmp: a drive whose folder
// lies in /tmp does not come back at the next login and is judged "transient"
// rather than "live", which the tests that want a transient folder make on
// purpose.
std::filesystem::path makeTempRoot()
{
    std::string pattern = "/var/tmp/sorvane-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

} // namespace

TempEnvironment::TempEnvironment() : root_(makeTempRoot()), home_(makeTempRoot())
{
    const std::pair<const char *, std::filesystem::path> variables[] = {
        {"SORVANE_WINDIR", windowsDirectory()},
        {"SORVANE_DRIVES", drivesFolder()},
        {"XDG_CONFIG_HOME", configFolder()},
        {"XDG_DATA_HOME", dataFolder()},
    };
    for (const auto &[name, folder] : variables) {
        const char *old = std::getenv(name);
        saved_.push_back({name, old != nullptr, old ? old : ""});
        setenv(name, folder.c_str(), 1);
    }
}

TempEnvironment::~TempEnvironment()
{
    for (const SavedVariable &variable : saved_) {
        if (variable.had)
            setenv(variable.name, variable.value.c_str(), 1);
        else
            unsetenv(variable.name);
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
    std::filesystem::remove_all(home_, ignored);
}

void TempEnvironment::writeStore(const std::string &text) const
{
    std::filesystem::create_directories(windowsDirectory());
    writeFile(storePath(), text);
}

void TempEnvironment::replaceStore(const std::string &text) const
{
    const std::filesystem::path written = storePath().string() + ".written";
    writeFile(written, text);
    std::filesystem::rename(written, storePath());
}

std::string TempEnvironment::readStore() const
{
    return readFile(storePath());
}

std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::filesystem::path &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace testing_support
