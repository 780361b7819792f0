#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace testing_support {

// Runs `step` once on the modal form of type F as soon as one is shown, for as
// long as the object lives. A modal Show blocks the test until the form is
// unloaded, so what the user does in it is done from its own event loop.
template <typename F> class ModalStep
{
public:
    explicit ModalStep(std::function<void(F &)> step) : step_(std::move(step))
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto *form = qobject_cast<F *>(QApplication::activeModalWidget())) {
                timer_.stop();
                ran_ = true;
                step_(*form);
            }
        });
        timer_.start();
    }
    ModalStep(const ModalStep &) = delete;
    ModalStep &operator=(const ModalStep &) = delete;

    // Whether a form of type F was shown modally.
    bool ran() const { return ran_; }

private:
    std::function<void(F &)> step_;
    QTimer timer_;
    bool ran_ = false;
};

// Clicks the button named `name` in `window`, as the user does.
inline void clickButton(QWidget &window, const char *name)
{
    auto *button = window.findChild<QPushButton *>(name);
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace testing_support
