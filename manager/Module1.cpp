#include "manager/Module1.h"

#include "manager/Form3.h"
#include "platform/OwnFolders.h"
#include "platform/profile/ProfileFile.h"

namespace Module1 {

std::int16_t SelectedSlot = 0;
std::string SelectedFolder;

void Main()
{
    // Before the first window: nothing the user does may create a file that the
    // store's folder or the drives folder of another user would then hold, nor
    // write a store whose lock another user holds.
    platform::requireOwnFolders();
    platform::requireOwnProfile(StoreFileName);
    (new Form3)->Show(windowing::ShowMode::Modeless);
}

} // namespace Module1
