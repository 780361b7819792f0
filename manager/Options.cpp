/*
 * Turns the command line into an exit status or a go-ahead: a parse error ends in the usage
 * status, an empty option lets the manager start, and an option is answered on standard output.
 */
#include "manager/Options.h"

#include "platform/ProgramOptions.h"

#include <cstdio>
#include <string>
#include <vector>

namespace Options {

namespace {

constexpr int UsageFailure = 2;

const char *const Usage = "使い方: sorvane [--help | --version]\n"
                          "\n"
                          "引数なしで起動すると、仮想HDDの設定画面を開きます。\n"
                          "フォルダをドライブ名に割り当て、10 個のスロットに記録します。\n"
                          "\n"
                          "  --help     この使い方を表示して終了します\n"
                          "  --version  バージョンを表示して終了します\n";

} // namespace

std::optional<int> RunOptions(int argc, char **argv)
{
    // Skips argv[0], the program's name; argc must be at least 1, or the range would run
    // backwards.
    const auto read = platform::readProgramOptions(std::vector<std::string>(argv + 1, argv + argc),
                                                   {"--help", "--version"});
    if (const auto *error = std::get_if<platform::UsageError>(&read)) {
        std::fprintf(stderr, "sorvane: %s（使い方は sorvane --help）\n", error->message.c_str());
        return UsageFailure;
    }
    const std::string &option = std::get<std::string>(read);
    if (option.empty())
        return std::nullopt;
    std::fputs(option == "--help" ? Usage : "sorvane " SORVANE_VERSION "\n", stdout);
    // Output is buffered, so a failed write may show only at the flush, which then gives status 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace Options
