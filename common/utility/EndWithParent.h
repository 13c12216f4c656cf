#pragma once

// For a helper process a test or a benchmark forks: the kernel ends it when
// the process that forked it ends, however that ends (a crash included), so
// no helper is left running as an orphan. Call it in the child right after
// fork(), with the parent's process id taken before the fork. The signal
// stays set across exec. It follows the forking thread, so fork from a
// thread that lives as long as the helper should (the main thread).

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

namespace Quorvane::utility {

inline void EndWithParent(pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) {
        ::_exit(1);  // the parent ended before the signal was set
    }
}

}  // namespace Quorvane::utility
