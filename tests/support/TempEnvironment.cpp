#include "tests/support/TempEnvironment.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace {

std::filesystem::path makeTempRoot()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "sorvane-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

bool save(const char *name, std::string &value)
{
    const char *old = std::getenv(name);
    if (old)
        value = old;
    return old != nullptr;
}

void restore(const char *name, bool had, const std::string &value)
{
    if (had)
        setenv(name, value.c_str(), 1);
    else
        unsetenv(name);
}

} // namespace

TempEnvironment::TempEnvironment()
    : root_(makeTempRoot()), hadWindir_(save("SORVANE_WINDIR", oldWindir_)),
      hadDrives_(save("SORVANE_DRIVES", oldDrives_))
{
    setenv("SORVANE_WINDIR", windowsDirectory().c_str(), 1);
    setenv("SORVANE_DRIVES", drivesFolder().c_str(), 1);
}

TempEnvironment::~TempEnvironment()
{
    restore("SORVANE_WINDIR", hadWindir_, oldWindir_);
    restore("SORVANE_DRIVES", hadDrives_, oldDrives_);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void TempEnvironment::writeStore(const std::string &text) const
{
    std::filesystem::create_directories(windowsDirectory());
    writeFile(storePath(), text);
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
