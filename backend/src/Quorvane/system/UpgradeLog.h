#pragma once

#include <cstdio>
#include <string>

namespace Quorvane::upgrade_core {

// The upgrade server and its installation step report in plain lines on
// standard output, apart from the backend's log.
inline void UpgradeSay(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace Quorvane::upgrade_core
