#pragma once

#include "platform/drives/LoginReport.h"
#include "platform/drives/SlotState.h"
#include "platform/drives/Volumes.h"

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

// The one command that lets the Flatpak `app` read `folder`:
// "flatpak override --user --filesystem=<folder> <app>", the folder in single
// quotes for a shell when it holds anything but ASCII letters, digits and
// "/._+,:@%=-".
std::string FlatpakShareCommand(std::string_view app, std::string_view folder);

// What a live slot says of a Flatpak (`app`) whose prefixes have the slot's
// letter but do not reach the mapping of `folder`: that its sandbox may not
// read the folder, with the command that shares it; or, with a `problem`, that
// what it may read could not be read, and why.
std::string FlatpakUnreachedText(std::string_view app, std::string_view folder,
                                 std::string_view problem);

// What a slot whose stored folder `storedFolder` is missing says of the folder
// `found` on its volume mounted elsewhere, which it uses instead: the tooltip's
// line, and the login report's reason for the drive made there.
std::string FoundOnVolumeText(std::string_view storedFolder, const platform::SlotFolder &found);
std::string FoundOnVolumeReason(std::string_view storedFolder, const platform::SlotFolder &found);

// The login report's reason for a slot whose command was another program,
// started and not watched, and for a slot after a command that failed to start.
inline constexpr std::string_view LoginStartedReason =
    "作成コマンドを別のプログラムとして起動しました（結果は確認できません）";
inline constexpr std::string_view LoginNotRunReason =
    "前のスロットのコマンドを起動できなかったため、復元されませんでした";

// The login report's reason for a slot that `sorvboot --follow` mapped at `time`
// (as loginReportTime gives it) when its folder appeared: `mapped` is what the
// restore would have said of the drive it made.
std::string FollowMappedReason(std::string_view time, std::string_view mapped);

// The login report's reason for a slot whose folder appeared while something
// else held its letter (`now`), which `sorvboot --follow` therefore left alone.
std::string FollowTakenReason(const platform::SlotStatus &now, std::string_view letter,
                              std::string_view folder);

// The login result's short name: 作成しました, 省略しました, ...
std::string_view LoginResultTitle(platform::LoginResult result);

// What a row adds when its slot's login result says something its state now does
// not: "ログイン時の復元: <title>（<reason>）"; empty when the slot was unset at
// login, or the login left it as it is now (`now`, with `letter` and `folder` as
// stored now).
std::string LoginResultLine(const platform::LoginSlot &login, platform::SlotState now,
                            std::string_view letter, std::string_view folder);

// What a set row says when no restore has run in this session, with the likely causes.
inline constexpr std::string_view NoLoginRestoreText =
    "このセッションではログイン時の復元が実行されていません。\n"
    "自動起動（sorvboot）が無効になっているか、systemd のユーザーユニットが有効なのに\n"
    "ユーザーマネージャーが動いていない可能性があります。";

} // namespace Module1
