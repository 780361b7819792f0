#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace stress {

// A child process started with posix_spawn, its standard input on /dev/null and
// its other streams inherited. Waited for (or killed and then waited for) when
// the object goes, so that no test leaves a process behind.
class Spawned
{
public:
    explicit Spawned(std::vector<std::string> arguments);
    ~Spawned();
    Spawned(const Spawned &) = delete;
    Spawned &operator=(const Spawned &) = delete;

    // The exit status; -1 when it ended by a signal.
    int wait();
    // True once the child has ended; does not block.
    bool ended();
    // Ends the child with SIGKILL and waits for it.
    void kill();

private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool reaped_ = false;
};

} // namespace stress
