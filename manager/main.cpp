#include "manager/DisplayCheck.h"
#include "manager/ManagerStyle.h"
#include "manager/Module1.h"
#include "manager/Options.h"
#include "manager/QtTranslations.h"
#include "platform/Report.h"
#include "platform/windowing/App.h"
#include "platform/windowing/Fonts.h"
#include "platform/windowing/UncaughtError.h"

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    if (const std::optional<int> status = Options::RunOptions(argc, argv))
        return *status;
    RequireDisplay();
    windowing::App app(argc, argv);
    app.setStyle(new ManagerStyle);
    windowing::useJapaneseFallbacks();
    UseJapaneseQtTexts(app);
    // A failure the windows cannot show (a store write whose flag is all the
    // caller sees) goes to standard error under the program's name.
    platform::setReporter([](std::string_view message) {
        std::fprintf(stderr, "sorvane: %.*s\n", int(message.size()), message.data());
    });
    try {
        Module1::Main();
    } catch (const std::exception &error) {
        windowing::reportUncaughtError(error);
    }
    return app.exec();
}
