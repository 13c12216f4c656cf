#pragma once

// Benchmarks that open sockets run themselves again, once, inside a private
// network namespace (scripts/netns_run.sh), so their ports stay on loopback.

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace quorvane_bench {

inline void EnterPrivateNetwork(int argc, char** argv, const char* netnsRunScript) {
    if (std::getenv("QUORVANE_BENCH_REEXEC") != nullptr) {
        return;
    }
    setenv("QUORVANE_BENCH_REEXEC", "1", 1);
    std::vector<char*> args;
    std::string script = netnsRunScript;
    args.push_back(script.data());
    for (int i = 0; i < argc; ++i) {
        args.push_back(argv[i]);
    }
    args.push_back(nullptr);
    ::execv(script.c_str(), args.data());
}

}  // namespace quorvane_bench
