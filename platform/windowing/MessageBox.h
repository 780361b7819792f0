#pragma once

#include <QString>
#include <functional>

namespace windowing {

// Message-box codes: the buttons and the icon in one number.
inline constexpr int MsgOkOnly = 0;            // OK, no icon
inline constexpr int MsgCritical = 16;         // OK, critical icon
inline constexpr int MsgOkCancelQuestion = 33; // OK and Cancel, question icon
inline constexpr int MsgYesNoQuestion = 36;    // Yes and No, question icon

// The answers: the button that was pressed.
inline constexpr int AnswerOk = 1;
inline constexpr int AnswerCancel = 2;
inline constexpr int AnswerYes = 6;
inline constexpr int AnswerNo = 7;

// Asks `prompt` in an application-modal message box captioned with the
// application title, with the buttons and icon of `code` (one of the codes
// above), and returns the answer. The first button is the default; Esc or the
// close box answer Cancel or No (OK in a box with OK alone). A line break may be
// written "\r\n". The prompt is shown as plain text. Throws platform::Error for
// any other code.
int MsgBox(const QString &prompt, int code);

// The seam for tests: replaces the box with a function that sees the prompt and
// the code and returns the answer; returns the previous replacement. An empty
// function puts back the real box.
using MessageBoxAnswerer = std::function<int(const QString &prompt, int code)>;
MessageBoxAnswerer setMessageBoxAnswerer(MessageBoxAnswerer answerer);

} // namespace windowing
