#include "restorer/Form1.h"

#include <cstdio>
#include <exception>

int main()
{
    try {
        Form1::Form_Load();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "sorvboot: %s\n", error.what());
        return 1;
    }
    return 0;
}
