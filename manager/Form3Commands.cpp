// The slot commands of the main window: create/change and delete.

#include "manager/Form1.h"
#include "manager/Form3.h"
#include "manager/Module1.h"
#include "platform/windowing/ListBox.h"
#include "platform/windowing/MessageBox.h"
#include "store/SlotVolumes.h"

namespace {

// Removes the slot's mapping and clears the slot. The letter is the one the store
// holds now, not the row's, and the removal is started before the store is
// written, so a start that fails leaves the slot as it was.
void ClearSlot(std::int16_t slot)
{
    using namespace Module1;
    const std::string key = SlotKey(slot);
    const std::string letter = GetIniValue(DriveSection, key);
    UnmapLetter(letter);
    SetIniValue(DriveSection, key, "");
    SetIniValue(FolderSection, key, "");
    ClearSlotVolume(slot);
}

bool confirmed(const QString &question)
{
    return windowing::MsgBox(question, windowing::MsgYesNoQuestion) == windowing::AnswerYes;
}

} // namespace

void Form3::Command1_Click()
{
    const int row = List1->ListIndex();
    if (row < 0)
        return;
    Module1::SelectedSlot = static_cast<std::int16_t>(row);
    const QString text = List1->item(row)->text();
    if (text != UnsetLabel(Module1::SelectedSlot)) {
        if (!confirmed(text + QStringLiteral(" を変更します。よろしいですか？")))
            return;
        ClearSlot(Module1::SelectedSlot);
        ListRenewal();
    }
    (new Form1)->Show(windowing::ShowMode::Modal);
    ListRenewal();
}

void Form3::Command2_Click()
{
    const int row = List1->ListIndex();
    if (row < 0)
        return;
    const auto slot = static_cast<std::int16_t>(row);
    const QString text = List1->item(row)->text();
    if (text == UnsetLabel(slot))
        return;
    if (!confirmed(text + QStringLiteral(" を削除します。よろしいですか？")))
        return;
    ClearSlot(slot);
    ListRenewal();
}
