// The manager to its first paint beside the floor window, seen from outside.
// Usage: window_bench offscreen|xcb SORVANE FLOOR_WINDOW [ROUNDS].
//   offscreen: no window system to watch, so the signal is the one thing an
//   outside observer can see: the main thread going to sleep in poll(2) with a
//   timeout of a second or more (/proc/PID/syscall). Qt only blocks so once the
//   posted show, layout and paint events are done: the first paint is behind it.
//   xcb (DISPLAY set, e.g. Xvfb): the MapNotify of a new top-level window, seen
//   by an X client selecting SubstructureNotify on the root window.
// The product is killed at the signal; the floor ends at its first paint by
// itself, and its time is that of the signal or of its end, whichever comes
// first. Peak memory is ru_maxrss from wait4 either way.
#include "bench/Measure.h"

#include <X11/Xlib.h>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool exited(int pid)
{
    siginfo_t info{};
    return waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// True when the process sleeps in poll with a timeout of at least a second, or none.
bool idleInPoll(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    std::string number, fds, count, timeout;
    if (!(in >> number >> fds >> count >> timeout) || number != "7")
        return false;
    const long long value = std::stoll(timeout, nullptr, 16);
    return value < 0 || value >= 1000;
}

// Seconds from the start to the signal or the end, and the process's peak memory.
bench::Run observeOffscreen(const std::string &program)
{
    const double startedAt = bench::now();
    const int pid = bench::start({program});
    double seenAt = 0;
    while (seenAt == 0) {
        if (exited(pid) || idleInPoll(pid))
            seenAt = bench::now();
    }
    kill(pid, SIGKILL);
    bench::Run run = bench::reap(pid, startedAt);
    run.seconds = seenAt - startedAt;
    return run;
}

bench::Run observeX(Display *display, const std::string &program)
{
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);
    const double startedAt = bench::now();
    const int pid = bench::start({program});
    double seenAt = 0;
    const int fd = ConnectionNumber(display);
    while (seenAt == 0) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect &&
                event.xmap.event == root)
                seenAt = bench::now();
        }
        if (seenAt == 0 && exited(pid))
            seenAt = bench::now();
        if (seenAt == 0) {
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(fd, &fds);
            timeval tick{0, 200};
            select(fd + 1, &fds, nullptr, nullptr, &tick);
        }
    }
    kill(pid, SIGKILL);
    bench::Run run = bench::reap(pid, startedAt);
    run.seconds = seenAt - startedAt;
    XSelectInput(display, root, NoEventMask);
    XSync(display, True);
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::cerr << "usage: window_bench offscreen|xcb SORVANE FLOOR_WINDOW [ROUNDS]\n";
        return 2;
    }
    const std::string mode = argv[1];
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 21;
    char pattern[] = "/tmp/sorvane-window-bench.XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    // An empty Windows directory: the list shows ten unset slots, as the floor does.
    ::setenv("SORVANE_WINDIR", pattern, 1);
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
    std::vector<double> floorTime, productTime, floorPeak, productPeak;
    try {
        for (int round = 0; round < rounds; ++round) {
            const bench::Run bare =
                display ? observeX(display, argv[3]) : observeOffscreen(argv[3]);
            floorTime.push_back(bare.seconds);
            floorPeak.push_back(double(bare.peakKiB));
            const bench::Run product =
                display ? observeX(display, argv[2]) : observeOffscreen(argv[2]);
            productTime.push_back(product.seconds);
            productPeak.push_back(double(product.peakKiB));
        }
    } catch (const std::exception &error) {
        std::cerr << "window_bench: " << error.what() << '\n';
        return 1;
    }
    ::rmdir(pattern);
    using bench::median;
    bench::report("manager to first paint, " + mode, median(floorTime) * 1e3,
                  median(productTime) * 1e3, "ms");
    bench::report("manager peak memory, " + mode, median(floorPeak), median(productPeak), "KiB");
    return 0;
}
