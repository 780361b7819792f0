#include "platform/windowing/UncaughtError.h"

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
    case Kind::Other:
        break;
    }
    return QStringLiteral("エラーが発生しました。");
}

} // namespace

QString uncaughtErrorText(const std::exception &error)
{
    const auto *platformError = dynamic_cast<const platform::Error *>(&error);
    const Kind kind = platformError ? platformError->kind() : Kind::Other;
    return QStringLiteral("%1\r\n%2").arg(summaryOf(kind), QString::fromUtf8(error.what()));
}

void reportUncaughtError(const std::exception &error)
{
    MsgBox(uncaughtErrorText(error), MsgCritical);
    EndProgram(1);
}

} // namespace windowing
