/*
 * Turns a message-box code into a layout of icon, buttons and answers, then gets the answer from a
 * Qt box or from the replacement function. The layout pairs each button with its number, so the
 * pressed button can be translated back once the box has closed.
 */
#include "platform/windowing/MessageBox.h"

#include "platform/PlatformError.h"
#include "platform/windowing/AppInfo.h"
#include "platform/windowing/FocusReturn.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <string>
#include <utility>
#include <vector>

namespace windowing {

namespace {

// Holds the one replacement function, made on the first call. The reference lets
// setMessageBoxAnswerer swap the same object that MsgBox reads.
MessageBoxAnswerer &replacedAnswerer()
{
    static MessageBoxAnswerer answerer;
    return answerer;
}

struct Button
{
    const char *label;
    QMessageBox::ButtonRole role;
    int answer;
};

struct Layout
{
    QMessageBox::Icon icon;
    std::vector<Button> buttons; // the first is the default
    int escapeAnswer;
};

Layout layoutOf(int code)
{
    const Button ok{"OK", QMessageBox::AcceptRole, AnswerOk};
    switch (code) {
    case MsgOkOnly:
        return {QMessageBox::NoIcon, {ok}, AnswerOk};
    case MsgCritical:
        return {QMessageBox::Critical, {ok}, AnswerOk};
    case MsgOkCancelQuestion:
        return {QMessageBox::Question,
                {ok, {"キャンセル", QMessageBox::RejectRole, AnswerCancel}},
                AnswerCancel};
    case MsgYesNoQuestion:
        return {QMessageBox::Question,
                {{"はい(&Y)", QMessageBox::YesRole, AnswerYes},
                 {"いいえ(&N)", QMessageBox::NoRole, AnswerNo}},
                AnswerNo};
    }
    throw platform::Error("message-box code " + std::to_string(code) + " is not supported");
}

int showBox(const QString &prompt, const Layout &layout)
{
    // Made on the heap: should its owner go while the box is up, it takes the box
    // with it, and the guard sees that.
    const FocusReturn focusReturn;
    const QPointer<QMessageBox> box = new QMessageBox(focusReturn.owner());
    box->setWindowTitle(AppTitle());
    box->setIcon(layout.icon);
    // Plain text: a folder name such as "<b>" is shown as it is, not as markup.
    box->setTextFormat(Qt::PlainText);
    QString text = prompt;
    box->setText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    std::vector<std::pair<QPushButton *, int>> answers;
    for (const Button &button : layout.buttons)
        answers.emplace_back(box->addButton(QString::fromUtf8(button.label), button.role),
                             button.answer);
    box->setDefaultButton(answers.front().first);
    // Relies on layoutOf listing the declining button last. For code 36 Esc presses No and the
    // answer is 7; with OK alone, front and back are the same button.
    box->setEscapeButton(answers.back().first);
    box->exec();
    // The box was deleted while it was up, so no button can be asked for; this counts as Esc.
    if (!box)
        return layout.escapeAnswer;
    int answer = layout.escapeAnswer;
    for (const auto &[button, buttonAnswer] : answers)
        if (box->clickedButton() == button)
            answer = buttonAnswer;
    delete box.data();
    return answer;
}

} // namespace

int MsgBox(const QString &prompt, int code)
{
    // Worked out before the replacement is tried, so an unsupported code throws with a replacement
    // in place too.
    const Layout layout = layoutOf(code);
    if (const MessageBoxAnswerer &answerer = replacedAnswerer())
        return answerer(prompt, code);
    return showBox(prompt, layout);
}

MessageBoxAnswerer setMessageBoxAnswerer(MessageBoxAnswerer answerer)
{
    return std::exchange(replacedAnswerer(), std::move(answerer));
}

} // namespace windowing
