#pragma once

#include <QString>

namespace windowing {

// The application's title: the caption of every message box.
QString AppTitle();

struct AppVersion
{
    int Major;
    int Minor;
    int Revision;
};

// The program's version, from the build's project version.
AppVersion Version();

} // namespace windowing
