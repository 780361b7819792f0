#include "manager/Module1.h"

#include "manager/Form3.h"

namespace Module1 {

std::int16_t SelectedSlot = 0;
std::string SelectedFolder;

void Main()
{
    (new Form3)->Show(windowing::ShowMode::Modeless);
}

} // namespace Module1
