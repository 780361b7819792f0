#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// A fresh temporary folder with a Windows directory and a drives folder inside,
// named by SORVANE_WINDIR and SORVANE_DRIVES for as long as the object lives.
// The previous values of both variables come back when it goes.
class TempEnvironment
{
public:
    TempEnvironment();
    ~TempEnvironment();
    TempEnvironment(const TempEnvironment &) = delete;
    TempEnvironment &operator=(const TempEnvironment &) = delete;

    const std::filesystem::path &root() const { return root_; }
    std::filesystem::path windowsDirectory() const { return root_ / "windows"; }
    std::filesystem::path drivesFolder() const { return root_ / "drives"; }
    std::filesystem::path storePath() const { return windowsDirectory() / "SORVTAB.ini"; }

    // Writes `text` to the store, creating the Windows directory.
    void writeStore(const std::string &text) const;
    // The store's bytes; the empty string when it does not exist.
    std::string readStore() const;

private:
    std::filesystem::path root_;
    std::string oldWindir_;
    std::string oldDrives_;
    bool hadWindir_;
    bool hadDrives_;
};

// The whole content of a file; the empty string when it cannot be read.
std::string readFile(const std::filesystem::path &path);
void writeFile(const std::filesystem::path &path, const std::string &text);

} // namespace testing_support
