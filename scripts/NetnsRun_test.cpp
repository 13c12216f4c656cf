// The private network a socket test runs in (scripts/netns_run.sh): where
// namespaces are allowed the command always gets its own, even when the
// kernel refuses one for a while; only where they are not allowed at all does
// it run in the host's network.

#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using Quorvane::testing::TestFolder;

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string OwnNetwork() {
    return std::filesystem::read_symlink("/proc/self/ns/net").string() + "\n";
}

bool NamespacesAllowed() {
    return std::system("unshare -n true > /dev/null 2>&1") == 0;
}

struct Refusal {
    const char* name;
    int refusals;  // the calls the stand-in refuses before it lets one through; -1: all
    const char* message;
    enum { Private, Host, NotRun } runs;
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

class NetnsRun : public ::testing::TestWithParam<Refusal> {};

// An `unshare` first on the command's path that refuses as told, then hands
// over to the real one.
void WriteStandIn(const TestFolder& folder, const Refusal& refusal) {
    std::filesystem::create_directories(folder / "bin");
    const std::string path = folder / "bin/unshare";
    std::ofstream script(path);
    script << "#!/bin/sh\n"
           << "count=$(cat '" << folder / "calls" << "' 2>/dev/null || echo 0)\n"
           << "echo $((count + 1)) > '" << folder / "calls" << "'\n"
           << "if [ " << refusal.refusals << " -lt 0 ] || [ $count -lt " << refusal.refusals << " ]; then\n"
           << "  echo 'unshare: unshare failed: " << refusal.message << "' >&2\n"
           << "  exit 1\n"
           << "fi\n"
           << "exec " << QUORVANE_REAL_UNSHARE_PATH << " \"$@\"\n";
    script.close();
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

TEST_P(NetnsRun, TheCommandRunsInAPrivateNetworkWhereverOneCanBeHad) {
    const Refusal& refusal = GetParam();
    if (refusal.runs != Refusal::Host && !NamespacesAllowed()) {
        GTEST_SKIP() << "this machine makes no network namespaces";
    }
    TestFolder folder;
    WriteStandIn(folder, refusal);
    const std::string command = "env -u QUORVANE_IN_NETNS PATH='" + (folder / "bin") + ":" +
                                std::getenv("PATH") + "' QUORVANE_NETNS_WAIT_SECONDS=3 " +
                                QUORVANE_NETNS_RUN + " readlink /proc/self/ns/net > '" + (folder / "out") +
                                "' 2> '" + (folder / "err") + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    const std::string out = ReadFile(folder / "out");
    switch (refusal.runs) {
    case Refusal::Private:
        EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(folder / "err");
        EXPECT_FALSE(out.empty());
        EXPECT_NE(out, OwnNetwork());
        break;
    case Refusal::Host:
        EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(folder / "err");
        EXPECT_EQ(out, OwnNetwork());
        break;
    case Refusal::NotRun:
        EXPECT_EQ(WEXITSTATUS(status), 125);
        EXPECT_EQ(out, "");
        EXPECT_NE(ReadFile(folder / "err").find(refusal.message), std::string::npos) << ReadFile(folder / "err");
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, NetnsRun,
    ::testing::Values(Refusal{"granted", 0, "", Refusal::Private},
                      Refusal{"short_of_memory_twice", 2, "Cannot allocate memory", Refusal::Private},
                      Refusal{"at_the_limit_a_while", 2, "No space left on device", Refusal::Private},
                      Refusal{"not_permitted", -1, "Operation not permitted", Refusal::Host},
                      Refusal{"at_the_limit_throughout", -1, "No space left on device", Refusal::NotRun}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
