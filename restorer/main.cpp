#include "restorer/Form1.h"

#include <exception>
#include <iostream>

int main()
{
    try {
        Form1::Form_Load();
    } catch (const std::exception &error) {
        std::cerr << "sorvboot: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
