#pragma once

#include "platform/windowing/App.h"
#include "platform/windowing/MessageBox.h"
#include "platform/windowing/ProgramEnd.h"

#include <QList>
#include <QString>
#include <QtTest>
#include <utility>

namespace testing_support {

// Answers every message box with one answer instead of showing it, and records
// what was asked, for as long as the object lives.
class AnsweredQuestions
{
public:
    explicit AnsweredQuestions(int answer)
        : answer_(answer),
          previous_(windowing::setMessageBoxAnswerer([this](const QString &prompt, int code) {
              asked_.append({prompt, code});
              return answer_;
          }))
    {}
    ~AnsweredQuestions() { windowing::setMessageBoxAnswerer(previous_); }
    AnsweredQuestions(const AnsweredQuestions &) = delete;
    AnsweredQuestions &operator=(const AnsweredQuestions &) = delete;

    void setAnswer(int answer) { answer_ = answer; }
    const QList<std::pair<QString, int>> &asked() const { return asked_; }

private:
    int answer_;
    QList<std::pair<QString, int>> asked_;
    windowing::MessageBoxAnswerer previous_;
};

// Records every end of the program instead of ending the test, for as long as
// the object lives.
class RecordedEnds
{
public:
    RecordedEnds()
        : previous_(windowing::setProgramEnder([this](int status) { statuses_.append(status); }))
    {}
    ~RecordedEnds() { windowing::setProgramEnder(previous_); }
    RecordedEnds(const RecordedEnds &) = delete;
    RecordedEnds &operator=(const RecordedEnds &) = delete;

    const QList<int> &statuses() const { return statuses_; }

private:
    QList<int> statuses_;
    windowing::ProgramEnder previous_;
};

} // namespace testing_support

// Like QTEST_MAIN, with the manager's own application object, so that an
// exception escaping an event handler takes the program's own way. Closing the
// last window must not quit anything between tests.
#define SORVANE_WINDOWING_TEST_MAIN(TestObject)                                                    \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        windowing::App app(argc, argv);                                                            \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        app.setQuitOnLastWindowClosed(false);                                                      \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
