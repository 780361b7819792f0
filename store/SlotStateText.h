#pragma once

#include "platform/drives/SlotState.h"

#include <string>
#include <string_view>

// The words a user reads about a slot's state, in the main window's tooltips and
// in `sorvboot --status` alike. Here, beside the store, because both programs
// say the same and the restorer has no Qt. UTF-8.
namespace Module1 {

// Why the folder of `fault` is not used as the drives folder, in one sentence.
std::string FolderFaultText(const platform::FolderFault &fault);

// The state's short name: 接続済み, 未接続, ...
std::string_view SlotStateTitle(platform::SlotState state);

// Why the slot of `letter` and `folder` (as stored) is in `status`: the folder
// that is missing, what holds the letter, where the link leads instead.
std::string SlotStateReason(const platform::SlotStatus &status, std::string_view letter,
                            std::string_view folder);

} // namespace Module1
