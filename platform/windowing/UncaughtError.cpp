/*
 * Composes the final message from an exception's run-time type and shows it before ending the
 * program.
 */
#include "platform/windowing/UncaughtError.h"

#include "platform/Ownership.h"
#include "platform/PlatformError.h"
#include "platform/windowing/MessageBox.h"
#include "platform/windowing/ProgramEnd.h"

namespace windowing {

namespace {

using Kind = platform::Error::Kind;

QString summaryOf(Kind kind)
{
    switch (kind) {
    case Kind::ProgramNotFound:
        return QStringLiteral("プログラムが見つかりません。");
    case Kind::ProgramNotStartable:
        return QStringLiteral("プログラムを起動できません。");
    case Kind::FileNotReadable:
        return QStringLiteral("ファイルまたはフォルダを読み込めません。");
    case Kind::DrivesFolderUnusable:
        return QStringLiteral("仮想ドライブのフォルダを使用できません。");
    case Kind::NotOwned:
        return QStringLiteral("ほかのユーザーのファイルまたはフォルダには書き込みません。");
    // Leaves the switch for the general line below, which also serves exceptions that are not a
    // platform::Error.
    case Kind::Other:
        break;
    }
    return QStringLiteral("エラーが発生しました。");
}

// The folder or file and its owner in the user's words, above the usual line,
// so that the user knows what to hand back to whom.
QString ownerLine(const platform::NotOwnedError &error)
{
    return QStringLiteral("「%1」はユーザー「%2」のものです。\r\n")
        .arg(QString::fromStdString(error.path().string()),
             QString::fromStdString(platform::userName(error.owner())));
}

} // namespace

QString uncaughtErrorText(const std::exception &error)
{
    // The cast gives null for exceptions of other families, such as std::bad_alloc, which then
    // count as Kind::Other.
    const auto *platformError = dynamic_cast<const platform::Error *>(&error);
    const Kind kind = platformError ? platformError->kind() : Kind::Other;
    const auto *notOwned = dynamic_cast<const platform::NotOwnedError *>(&error);
    // One arg call fills all three places in a single pass, so a "%1" inside a path or error text
    // stays as it is. The owner line brings its own line break, so leaving it out makes no blank
    // line.
    return QStringLiteral("%1%2\r\n%3")
        .arg(notOwned ? ownerLine(*notOwned) : QString(), summaryOf(kind),
             QString::fromUtf8(error.what()));
}

void reportUncaughtError(const std::exception &error)
{
    // Returns only after the box is answered; OK is its one button, so the answer is dropped.
    MsgBox(uncaughtErrorText(error), MsgCritical);
    EndProgram(1);
}

} // namespace windowing
