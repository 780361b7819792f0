#pragma once

#include "platform/windowing/Form.h"
#include "tests/platform/drives/ControlledDrives.h"
#include "tests/support/CurrentFolder.h"
#include "tests/support/TempEnvironment.h"

#include <QPointer>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// What a test of the form F starts from: a fresh temporary environment, a
// folder `folder` inside it that is the process's current folder, and the form
// under test. The form goes first, while the environment it may write to is
// still there. Made in init() and dropped in cleanup(), one per test.
template <typename F> class FormFixture
{
public:
    explicit FormFixture(const std::filesystem::path &folder)
        : folder_(created(environment_.root() / folder)), current_(folder_)
    {}
    ~FormFixture() { delete form_.data(); }
    FormFixture(const FormFixture &) = delete;
    FormFixture &operator=(const FormFixture &) = delete;

    TempEnvironment &environment() { return environment_; }
    const std::filesystem::path &folder() const { return folder_; }

    // A new F, shown modeless, as the form under test.
    F &showModeless()
    {
        form_ = new F;
        form_->Show(windowing::ShowMode::Modeless);
        return *form_;
    }
    // The form under test; null once none was shown or it was deleted.
    F *form() const { return form_.data(); }

    // `text` with every "<folder>" replaced by the folder's path. Data rows are
    // written before the temporary folder exists, so they name it this way.
    std::string withFolder(std::string text) const
    {
        static const std::string mark = "<folder>";
        const std::string path = folder_.string();
        for (auto at = text.find(mark); at != std::string::npos;
             at = text.find(mark, at + path.size()))
            text.replace(at, mark.size(), path);
        return text;
    }
    std::vector<std::string> withFolder(std::vector<std::string> texts) const
    {
        for (std::string &text : texts)
            text = withFolder(std::move(text));
        return texts;
    }

private:
    static std::filesystem::path created(const std::filesystem::path &folder)
    {
        std::filesystem::create_directories(folder);
        return folder;
    }

    TempEnvironment environment_;
    std::filesystem::path folder_;
    CurrentFolder current_;
    QPointer<F> form_;
};

} // namespace testing_support
