#pragma once

#include <filesystem>

namespace testing_support {

// Moves the process into `folder` for as long as the object lives.
class CurrentFolder
{
public:
    explicit CurrentFolder(const std::filesystem::path &folder)
        : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() { std::filesystem::current_path(previous_); }
    CurrentFolder(const CurrentFolder &) = delete;
    CurrentFolder &operator=(const CurrentFolder &) = delete;

private:
    std::filesystem::path previous_;
};

} // namespace testing_support
