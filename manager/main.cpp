#include "manager/Module1.h"
#include "platform/windowing/App.h"
#include "platform/windowing/Fonts.h"
#include "platform/windowing/UncaughtError.h"

#include <exception>

int main(int argc, char **argv)
{
    windowing::App app(argc, argv);
    windowing::useJapaneseFallbacks();
    try {
        Module1::Main();
    } catch (const std::exception &error) {
        windowing::reportUncaughtError(error);
    }
    return app.exec();
}
