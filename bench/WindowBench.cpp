// The manager to its first pixels beside the floor window, seen from outside.
// Usage: window_bench offscreen|xcb SORVANE FLOOR_WINDOW FIRST_FLUSH_LIBRARY [ROUNDS].
// Each round runs the floor window, the manager over a store of ten set slots
// and the manager over a hand-edited store of 10 MB holding the same slots,
// then times the list's one read of the larger store at its floor, in this process.
// The first pixels:
//   xcb (DISPLAY set, e.g. Xvfb): the first DAMAGE the X server reports on
//   the root window, which covers every window drawn on the screen;
//   offscreen: no screen to watch, so both programs are given the same
//   preloaded library, which writes a byte to a pipe when the first frame has
//   been flushed to the window system.
// The observer only blocks in poll on that signal and on the program's pidfd.
// Each program is killed at its first pixels; its memory is what of it is
// resident then, counted from its page tables (bench/Resident.h).
#include "bench/Floors.h"
#include "bench/Measure.h"
#include "bench/Resident.h"
#include "bench/StoreFiles.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t BigStore = 10 << 20;

// What tells the observer of the first pixels, and how to wait for it.
class FirstPixels
{
public:
    explicit FirstPixels(Display *display) : display_(display)
    {
        if (!display_)
            return;
        int error = 0;
        if (!XDamageQueryExtension(display_, &damageEvent_, &error))
            throw std::runtime_error("the X server has no DAMAGE extension");
        damage_ = XDamageCreate(display_, DefaultRootWindow(display_), XDamageReportNonEmpty);
    }

    // Seconds from just before the start of `argv` to its first pixels, and
    // what of it is resident then; the program is killed then.
    bench::Run observe(const std::vector<std::string> &argv)
    {
        int pipe[2] = {-1, -1};
        if (!display_ && ::pipe2(pipe, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot make a pipe");
        if (display_)
            quieten();
        const double startedAt = bench::now();
        const int pid = bench::start(argv, pipe[1]);
        const int exited = bench::exitWatch(pid);
        if (pipe[1] >= 0)
            ::close(pipe[1]);
        const int signal = display_ ? ConnectionNumber(display_) : pipe[0];
        double seenAt = 0;
        while (seenAt == 0) {
            if (display_ && damaged()) {
                seenAt = bench::now();
                break;
            }
            pollfd fds[] = {{signal, POLLIN, 0}, {exited, POLLIN, 0}};
            if (poll(fds, 2, 10000) <= 0 || (fds[1].revents & POLLIN))
                throw std::runtime_error(argv[0] + " ended or drew nothing within 10 s");
            if (!display_ && (fds[0].revents & POLLIN))
                seenAt = bench::now();
        }
        // Held still while its resident pages are counted, then killed.
        int stopped = 0;
        kill(pid, SIGSTOP);
        while (waitpid(pid, &stopped, WUNTRACED) < 0 && errno == EINTR) {
        }
        const long resident = bench::residentKiB(pid);
        kill(pid, SIGKILL);
        bench::Run run = bench::reap(pid, startedAt);
        run.seconds = seenAt - startedAt;
        run.peakKiB = resident;
        ::close(exited);
        if (pipe[0] >= 0)
            ::close(pipe[0]);
        bench::settle();
        return run;
    }

private:
    // True when a DAMAGE event has arrived; takes every event that has.
    bool damaged()
    {
        bool seen = false;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            seen = seen || event.type == damageEvent_ + XDamageNotify;
        }
        return seen;
    }

    // The killed window of the last run leaves the root window to be redrawn:
    // that damage is let pass and cleared before the next start.
    void quieten()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        XDamageSubtract(display_, damage_, None, None);
        XSync(display_, False);
        damaged();
    }

    Display *display_;
    int damageEvent_ = 0;
    Damage damage_ = 0;
};

// Seconds that the manager's list takes at its floor: one read of the store
// for all twenty values.
double listReadFloor(const fs::path &store)
{
    const double startedAt = bench::now();
    if (bench::scanForSlots(store) != 20)
        throw std::runtime_error("the list's floor did not find the twenty values");
    return bench::now() - startedAt;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::cerr << "usage: window_bench offscreen|xcb SORVANE FLOOR_WINDOW "
                     "FIRST_FLUSH_LIBRARY [ROUNDS]\n";
        return 2;
    }
    const std::string mode = argv[1];
    const std::string sorvane = argv[2];
    const std::string floor = argv[3];
    const int rounds = argc > 5 ? std::atoi(argv[5]) : 21;
    const fs::path root = bench::makeWorkFolder("sorvane-window-bench");
    for (int slot = 0; slot < 10; ++slot)
        fs::create_directories(root / ("folder" + std::to_string(slot)));
    bench::writeStore(root / "ten", bench::tenSlotStore(root));
    bench::writeStore(root / "big", bench::handEditedStore(BigStore, root));
    ::setenv("LD_PRELOAD", argv[4], 1);
    // The places that every mapping publishes go to a home of the run's own,
    // never to the files of whoever runs the benchmark.
    bench::useHomeBelow(root);
    ::setenv("SORVANE_BENCH_FLUSH_FD", "3", 1);
    Display *display = nullptr;
    if (mode == "offscreen") {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        display = XOpenDisplay(nullptr);
        if (!display) {
            std::cerr << "window_bench: cannot open the display\n";
            return 1;
        }
    }
    std::vector<double> floorTime, tenTime, bigTime, floorPeak, tenPeak, growth, readFloors;
    try {
        bench::becomeObserver();
        FirstPixels pixels(display);
        for (int round = 0; round < rounds; ++round) {
            const bench::Run bare = pixels.observe({floor, root.string()});
            ::setenv("SORVANE_WINDIR", (root / "ten").c_str(), 1);
            const bench::Run ten = pixels.observe({sorvane});
            ::setenv("SORVANE_WINDIR", (root / "big").c_str(), 1);
            const bench::Run big = pixels.observe({sorvane});
            floorTime.push_back(bare.seconds * 1e3);
            tenTime.push_back(ten.seconds * 1e3);
            bigTime.push_back(big.seconds * 1e3);
            floorPeak.push_back(double(bare.peakKiB));
            tenPeak.push_back(double(ten.peakKiB));
            growth.push_back((big.seconds - ten.seconds) * 1e3);
            readFloors.push_back(listReadFloor(root / "big" / "SORVTAB.ini") * 1e3);
        }
    } catch (const std::exception &error) {
        std::cerr << "window_bench: " << error.what() << '\n';
        fs::remove_all(root);
        return 1;
    }
    fs::remove_all(root);
    bench::report("manager to first pixels, " + mode, floorTime, tenTime, "ms");
    bench::report("manager memory at first pixels, " + mode, floorPeak, tenPeak, "KiB");
    bench::report("manager start grown by a 10 MB store (one read), " + mode, readFloors, growth,
                  "ms");
    return 0;
}
