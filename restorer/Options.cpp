/*
 * Sorts one command line into an exit status that is already settled or a Work value the caller
 * still has to carry out. platform::readProgramOptions checks the arguments first, and the chain
 * of tests in RunOptions then picks the answer. Options that print do so on standard output and
 * flush it before their status is returned, so no restore follows them.
 */
#include "restorer/Options.h"

#include "platform/DrivesFolder.h"
#include "platform/ProgramOptions.h"
#include "platform/places/Places.h"
#include "restorer/Status.h"

#include <cstdio>
#include <string>
#include <vector>

namespace Options {

namespace {

// Kept apart from 1, which --status, --last and --unpublish return as their own negative answer: a
// script can tell a mistyped option from a slot that is not live.
constexpr int UsageFailure = 2;

// The state and result words listed here are output that scripts may read, so a word added to or
// renamed in what Status prints has to change here too.
const char *const Usage =
    "使い方: sorvboot [--follow | --status | --last | --unpublish | --help | --version]\n"
    "\n"
    "引数なしで起動すると、スロット 0 から 9 の設定済みの仮想HDDを\n"
    "順に作成し直して終了します（ログイン時に実行します）。\n"
    "\n"
    "  --follow   引数なしと同じように作成し直したあと、フォルダが\n"
    "             なかったために作成できなかったスロットがあれば、\n"
    "             終了せずに待ち、フォルダが現れた（ディスクが\n"
    "             接続された）ときにその仮想HDDを作成します。\n"
    "             待つものがなくなるか、セッションが終わると\n"
    "             終了します。待っている間、そのスロットの状態は\n"
    "             waiting です。終了コードは引数なしと同じです。\n"
    "  --status   スロットごとの状態を1行ずつ表示します:\n"
    "             スロット<TAB>状態<TAB>ドライブ<TAB>フォルダ<TAB>理由\n"
    "             状態は unset, bad-letter, waiting, missing, unsafe,\n"
    "             unmapped, taken, elsewhere, transient, live の\n"
    "             いずれかです。\n"
    "             transient は、ログアウトか再起動で消える場所の\n"
    "             フォルダに接続済みで、次のログインでは戻らないことを\n"
    "             表します。何も変更しません。\n"
    "             Wine のプレフィックスを使う設定なら、その後に\n"
    "             プレフィックスごとに <TAB>状態:フォルダ が続きます。\n"
    "             状態は there（あり）, held（別の項目が使用中）,\n"
    "             missing（なし）, skipped（使えないプレフィックス）\n"
    "             のいずれかです。\n"
    "             設定済みのスロットがすべて live か transient なら\n"
    "             終了コード 0、そうでなければ 1 を返します。live でも、\n"
    "             そのドライブ名をプレフィックス自身の項目が\n"
    "             使っていれば（held）1 です。\n"
    "  --last     このセッションで最後に行った復元の記録を表示します:\n"
    "             1行目は # 日時、続いてスロットごとに\n"
    "             スロット<TAB>結果<TAB>ドライブ<TAB>フォルダ<TAB>理由\n"
    "             結果は unset, mapped, skipped, refused, started,\n"
    "             failed, not-run のいずれかです。\n"
    "             記録があれば終了コード 0、このセッションでまだ復元が\n"
    "             行われていなければ 1 を返します。\n"
    "  --unpublish\n"
    "             Sorvane が作った場所（ファイルマネージャーのサイドバー）と\n"
    "             Wine のドライブ名をすべて取り除き、ほかには何も\n"
    "             変更しません。アンインストールや自動復元を止める前に\n"
    "             実行します。すべて取り除けたら終了コード 0、\n"
    "             取り除けなかったものがあれば理由を表示して 1 を返します。\n"
    "  --help     この使い方を表示して終了します\n"
    "  --version  バージョンを表示して終了します\n";

} // namespace

std::variant<int, Work> RunOptions(int argc, char **argv)
{
    const auto read = platform::readProgramOptions(
        std::vector<std::string>(argv + 1, argv + argc),
        {"--help", "--version", "--status", "--last", "--unpublish", "--follow"});
    // Has to come before the std::get below, which would throw std::bad_variant_access if `read`
    // still held the error.
    if (const auto *error = std::get_if<platform::UsageError>(&read)) {
        std::fprintf(stderr, "sorvboot: %s（使い方は sorvboot --help）\n", error->message.c_str());
        return UsageFailure;
    }
    const std::string &option = std::get<std::string>(read);
    if (option.empty())
        return Work::Restore;
    if (option == "--follow")
        return Work::RestoreAndFollow;
    if (option == "--status") {
        const int status = Status::PrintSlotStates(stdout);
        // Buffered output may meet a full disk only when it is flushed, so a status of 0 becomes 1
        // if the flush fails.
        return std::fflush(stdout) == 0 ? status : 1;
    }
    if (option == "--last") {
        const int status = Status::PrintLastRestore(stdout, stderr);
        return std::fflush(stdout) == 0 ? status : 1;
    }
    if (option == "--unpublish")
        return platform::unpublishPlaces(platform::drivesFolder()) ? 0 : 1;
    // Only --help and --version get this far. An option added to the accepted list needs its own
    // branch above, or it would print the version.
    std::fputs(option == "--help" ? Usage : "sorvboot " SORVANE_VERSION "\n", stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace Options
