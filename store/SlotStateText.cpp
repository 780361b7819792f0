/*
 * Builds the Japanese texts shown for a slot's state, its login result, a drives folder that is
 * not used and a Flatpak that cannot read a folder. The functions take a status already worked out
 * and return a title or a reason, keeping nothing between calls. Longer texts are put together
 * from shorter ones: LoginResultLine takes its title from LoginResultTitle, and FollowTakenReason
 * wraps what SlotStateReason says. A value outside the listed states or results falls through its
 * switch to 未設定 or an empty string.
 */
#include "store/SlotStateText.h"

#include "platform/Ascii.h"
#include "platform/Ownership.h"

#include <algorithm>

namespace Module1 {

namespace {

using platform::EntryKind;
using platform::SlotState;

// The letter must not be empty, since front() of an empty view is undefined; only its first byte
// counts, so "z" gives "Z:".
std::string driveName(std::string_view letter)
{
    return std::string(1, platform::upperAscii(letter.front())) + ":";
}

std::string_view holderName(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Folder:
        return "フォルダ";
    case EntryKind::File:
        return "ファイル";
    case EntryKind::None:
    case EntryKind::Other:
        break;
    }
    return "リンク以外のもの";
}

// The bytes of a UTF-8 character beyond ASCII fail every test here, so a Japanese folder name is
// put in quotes.
bool isShellSafe(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("/._+,:@%=-").find(c) != std::string_view::npos;
}

} // namespace

std::string FlatpakShareCommand(std::string_view app, std::string_view folder)
{
    std::string quoted(folder);
    if (folder.empty() || !std::all_of(folder.begin(), folder.end(), isShellSafe)) {
        quoted = "'";
        // Inside single quotes a shell takes everything literally except the quote itself, so each
        // one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
        for (const char c : folder)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        quoted += "'";
    }
    return "flatpak override --user --filesystem=" + quoted + " " + std::string(app);
}

std::string FlatpakUnreachedText(std::string_view app, std::string_view folder,
                                 std::string_view problem)
{
    const std::string flatpak = "Flatpak「" + std::string(app) + "」";
    // A problem wins over the folder: while it is unknown what the app may read, the text neither
    // names the folder nor offers the sharing command.
    if (!problem.empty())
        return flatpak + "がフォルダを読めるか確かめられません（" + std::string(problem) + "）";
    return flatpak + "はフォルダ「" + std::string(folder) +
           "」を読めないので、その中の Windows プログラムには届きません。共有するには: " +
           FlatpakShareCommand(app, folder);
}

// Each fault gives the folder, its cause and the shared ending; Kind::None leaves the switch and
// yields an empty string.
std::string FolderFaultText(const platform::FolderFault &fault)
{
    using Kind = platform::FolderFault::Kind;
    const std::string folder = "「" + fault.folder.string() + "」";
    const std::string unused = "、仮想ドライブのフォルダとして使いません";
    switch (fault.kind) {
    case Kind::None:
        break;
    case Kind::Missing:
        return folder + "がないので" + unused;
    case Kind::Unexaminable:
        return folder + "を調べられないので" + unused;
    case Kind::Link:
        return folder + "はシンボリックリンクなので" + unused;
    case Kind::NotAFolder:
        return folder + "はフォルダではないので" + unused;
    case Kind::OtherOwner:
        return folder + "はユーザー「" + platform::userName(fault.owner) + "」のものなので" +
               unused;
    case Kind::OpenToOthers:
        return folder + "はほかのユーザーも使えるので（モード " + platform::modeText(fault.mode) +
               "）" + unused;
    }
    return std::string();
}

std::string_view SlotStateTitle(SlotState state)
{
    switch (state) {
    case SlotState::Unset:
        return "未設定";
    case SlotState::BadLetter:
        return "ドライブ名が不正";
    case SlotState::Waiting:
        return "フォルダを待機中";
    case SlotState::Missing:
        return "フォルダなし";
    case SlotState::Unsafe:
        return "安全でないフォルダ";
    case SlotState::Unmapped:
        return "未接続";
    case SlotState::Taken:
        return "使用中";
    case SlotState::Elsewhere:
        return "別のフォルダに接続";
    case SlotState::Transient:
        return "接続済み（次のログインでは戻りません）";
    case SlotState::Live:
        return "接続済み";
    }
    return "未設定";
}

std::string SlotStateReason(const platform::SlotStatus &status, std::string_view letter,
                            std::string_view folder)
{
    const std::string shown(folder);
    switch (status.state) {
    case SlotState::Unset:
        return "ドライブ名が設定されていません";
    case SlotState::BadLetter:
        return "ドライブ名「" + std::string(letter) + "」は英字1文字ではありません";
    case SlotState::Waiting:
        // The volume is added in brackets only when one is known; otherwise the sentence names the
        // folder alone.
        return "フォルダ「" + status.awaited + "」" +
               (status.awaitedVolume.empty() ? std::string()
                                             : "（ボリューム " + status.awaitedVolume + "）") +
               "が現れるのを待っています。現れたらすぐにドライブを作成します（sorvboot "
               "--follow）";
    case SlotState::Missing:
        // Missing covers two cases: no folder stored at all, and a stored one that is absent or
        // not a folder.
        if (folder.empty())
            return "フォルダが設定されていません";
        return "フォルダ「" + shown + "」がないか、フォルダではありません";
    case SlotState::Unsafe:
        // The text comes whole from the drives folder's fault, so a status marked Unsafe needs
        // drivesFault filled in; with Kind::None the reason would be empty.
        return FolderFaultText(status.drivesFault);
    case SlotState::Unmapped:
        return driveName(letter) + " はドライブとして作成されていません";
    case SlotState::Taken:
        return driveName(letter) + " は別の" + std::string(holderName(status.holder)) +
               "が使っています";
    case SlotState::Elsewhere:
        return driveName(letter) + " は別の場所「" + status.linkTarget + "」を指しています";
    case SlotState::Transient:
        return driveName(letter) + " は「" + status.linkTarget + "」を指しています。「" +
               status.emptiedFolder +
               "」の中はログアウトか再起動で消えるので、次のログインでは元に戻りません";
    case SlotState::Live:
        return driveName(letter) + " は「" + status.linkTarget + "」を指しています";
    }
    return std::string();
}

namespace {

// The two public wordings differ only in the closing verb, which brings its own particle: を使います
// for the tooltip, に作成しました for the login report.
std::string foundOnVolume(std::string_view storedFolder, const platform::SlotFolder &found,
                          std::string_view verb)
{
    return "フォルダ「" + std::string(storedFolder) + "」がないため、別の場所にマウントされた" +
           "同じボリューム（" + found.volume + "）の「" + found.folder + "」" + std::string(verb);
}

} // namespace

std::string FoundOnVolumeText(std::string_view storedFolder, const platform::SlotFolder &found)
{
    return foundOnVolume(storedFolder, found, "を使います");
}

std::string FoundOnVolumeReason(std::string_view storedFolder, const platform::SlotFolder &found)
{
    return foundOnVolume(storedFolder, found, "に作成しました");
}

std::string FollowMappedReason(std::string_view time, std::string_view mapped)
{
    return "フォルダが現れたので、ログインの後で作成しました（" + std::string(time) + "）。" +
           std::string(mapped);
}

std::string FollowTakenReason(const platform::SlotStatus &now, std::string_view letter,
                              std::string_view folder)
{
    return "フォルダが現れたときには、ドライブ名がほかで使われていたので作成しませんでした（" +
           SlotStateReason(now, letter, folder) + "）";
}

std::string_view LoginResultTitle(platform::LoginResult result)
{
    using platform::LoginResult;
    switch (result) {
    case LoginResult::Unset:
        return "未設定";
    case LoginResult::Mapped:
        return "作成しました";
    case LoginResult::Skipped:
        return "省略しました";
    case LoginResult::Refused:
        return "作成できませんでした";
    case LoginResult::Started:
        return "コマンドを起動しました";
    case LoginResult::Failed:
        return "コマンドを起動できませんでした";
    case LoginResult::NotRun:
        return "実行されませんでした";
    }
    return "未設定";
}

std::string LoginResultLine(const platform::LoginSlot &login, platform::SlotState now,
                            std::string_view letter, std::string_view folder)
{
    // Letter and folder are compared as exact text, so a slot edited since login gets the line
    // even when its state is unchanged. A slot that the login left Live and that is now Unmapped
    // gets it too, while one unset at login never does.
    if (login.result == platform::LoginResult::Unset ||
        (login.after == now && login.letter == letter && login.folder == folder))
        return std::string();
    std::string line = "ログイン時の復元: " + std::string(LoginResultTitle(login.result));
    if (!login.reason.empty())
        line += "（" + login.reason + "）";
    return line;
}

} // namespace Module1
