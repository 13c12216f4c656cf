/*
 * Checks ChildSanitizer from the outside: the option strings it builds for a child, the exit
 * statuses it takes for a report and the log files that fail a test. Some cases run a real /bin/sh
 * child through RunShell and hand its wait status to Check; others write log files into a
 * ChildFolder themselves. Each case names its sanitizer kind, so none depends on BuildSanitizer.
 * Failures that Check should raise are caught by EXPECT_NONFATAL_FAILURE, while a bare call to
 * Check asserts that it raises none.
 */
#include "common/testing/ChildSanitizer.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Quorvane::testing::ChildSanitizer;
using Quorvane::testing::SanitizerKind;

// Check scans the whole folder of its prefix, so each case that calls it gets a folder of its own,
// where no log of another case can turn up.
class ChildFolder {
public:
    ChildFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvane-child-XXXXXX").string();
        // mkdtemp overwrites the X's in place, which is why it gets the string's own buffer. path_
        // is set only on success, so the destructor never removes a folder that was not created
        // here.
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~ChildFolder() {
        // With an error_code, a failed removal is dropped instead of thrown out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the folder while the other object still uses it.
    ChildFolder(const ChildFolder&) = delete;
    ChildFolder& operator=(const ChildFolder&) = delete;
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Runs `script` in /bin/sh with the helper's environment; its wait status.
int RunShell(const ChildSanitizer& sanitizer, const std::string& script) {
    // envp and argv hold bare pointers into these strings, so the strings must stay alive and
    // unchanged until the fork.
    std::vector<std::string> variables = sanitizer.ChildEnvironment();
    std::vector<char*> envp;
    for (auto& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    std::string shell = "/bin/sh";
    std::string flag = "-c";
    std::string text = script;
    char* argv[] = {shell.data(), flag.data(), text.data(), nullptr};
    // Everything that allocates is done before the fork, which leaves the child only execve, and
    // _exit with 127 if the shell can't be started.
    const pid_t child = ::fork();
    if (child == 0) {
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // This is the raw wait status that Check expects, not the exit code: "exit 66" has to be read
    // through WIFEXITED and WEXITSTATUS.
    return status;
}

// The value of `name` in a list of "NAME=value".
std::optional<std::string> Variable(const std::vector<std::string>& environment, const std::string& name) {
    for (const std::string& variable : environment) {
        // The "=" belongs to the match, so that "A" doesn't find "AB=1".
        if (variable.rfind(name + "=", 0) == 0) {
            return variable.substr(name.size() + 1);
        }
    }
    return std::nullopt;
}

TEST(ChildSanitizerTest, TheChildsOptionsKeepTheGivenOnesAndAddTheLog) {
    const ChildSanitizer thread("/tmp/x/Vek.sanitizer", SanitizerKind::Thread);
    const std::vector<std::string> given =
        thread.Environment({"TSAN_OPTIONS=suppressions=/s.supp:exitcode=70", "OTHER=1"});
    EXPECT_EQ(Variable(given, "TSAN_OPTIONS"),
              "suppressions=/s.supp:exitcode=70:log_path=/tmp/x/Vek.sanitizer");
    EXPECT_EQ(Variable(given, "OTHER"), "1");
    // Two entries, not three: the given TSAN_OPTIONS is erased before the extended one is
    // appended.
    EXPECT_EQ(given.size(), 2u);

    const ChildSanitizer address("/tmp/x/a.sanitizer", SanitizerKind::Address);
    const std::vector<std::string> added = address.Environment({"UBSAN_OPTIONS=halt_on_error=1"});
    // A report ends the child with 66 unless the given options say otherwise.
    EXPECT_EQ(Variable(added, "UBSAN_OPTIONS"), "exitcode=66:halt_on_error=1:log_path=/tmp/x/a.sanitizer");
    // Asserted, because the next lines dereference the optional. No ASAN_OPTIONS was given, so the
    // test's own value, if there is one, stands between exitcode and log_path; hence only the
    // start and the log path are compared.
    ASSERT_TRUE(Variable(added, "ASAN_OPTIONS"));
    EXPECT_EQ(Variable(added, "ASAN_OPTIONS")->rfind("exitcode=66:", 0), 0u);
    EXPECT_NE(Variable(added, "ASAN_OPTIONS")->find(":log_path=/tmp/x/a.sanitizer"), std::string::npos);
    EXPECT_TRUE(Variable(added, "LSAN_OPTIONS"));
    EXPECT_FALSE(Variable(added, "TSAN_OPTIONS"));
}

TEST(ChildSanitizerTest, WithoutASanitizerTheEnvironmentAndTheExitStatusesStayAsTheyAre) {
    ChildFolder folder;
    const ChildSanitizer none(folder / "child.sanitizer", SanitizerKind::None);
    EXPECT_EQ(none.Environment({"A=1"}), std::vector<std::string>{"A=1"});
    EXPECT_EQ(none.ReportExitCode(), std::nullopt);
    // 66 is the status that counts as a report under the other kinds. Without a sanitizer there is
    // no such code, so a failure raised here would fail this test.
    none.Check("child", RunShell(none, "exit 66"));
}

TEST(ChildSanitizerTest, TheSanitizersExitStatusFailsTheTest) {
    for (const auto& [kind, variable] : {std::pair{SanitizerKind::Thread, "TSAN_OPTIONS"},
                                         std::pair{SanitizerKind::Address, "ASAN_OPTIONS"}}) {
        ChildFolder folder;
        const ChildSanitizer sanitizer(folder / "child.sanitizer", kind);
        // The script exits with 66 only if it finds log_path in its own environment and with 3
        // otherwise, so the status also proves that the options reached the child.
        const std::string script =
            std::string("case \"$") + variable + "\" in *log_path=*) exit 66;; esac; exit 3";
        const int status = RunShell(sanitizer, script);
        ASSERT_TRUE(WIFEXITED(status)) << variable;
        ASSERT_EQ(WEXITSTATUS(status), 66) << variable;
        // No log was written, so the exit status alone must raise this one failure.
        EXPECT_NONFATAL_FAILURE(sanitizer.Check("the child", status),
                                "the child ended with the sanitizer's exit status 66");
    }
}

// The script strips everything up to "log_path=" from its options, which leaves the prefix because
// log_path comes last, and adds its own pid. That gives the "<prefix>.<pid>" name Check looks for.
// It exits with 0, so only the file can cause the failure.
TEST(ChildSanitizerTest, AReportInTheChildsLogFailsTheTestOnce) {
    ChildFolder folder;
    const ChildSanitizer thread(folder / "child.sanitizer", SanitizerKind::Thread);
    // The child writes where its options say, as the sanitizer would.
    const int status = RunShell(thread,
                                "path=${TSAN_OPTIONS##*log_path=}; "
                                "echo 'WARNING: ThreadSanitizer: data race (pid=1)' > \"$path.$$\"; exit 0");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NONFATAL_FAILURE(thread.Check("the child", status), "WARNING: ThreadSanitizer: data race");
    // The first Check renamed the log to end in ".reported", which is no longer a prefix followed
    // by digits alone, so the second finds nothing.
    thread.Check("the child", status);
}

TEST(ChildSanitizerTest, AnotherStatusOrAKillFailsNothing) {
    ChildFolder folder;
    const ChildSanitizer thread(folder / "child.sanitizer", SanitizerKind::Thread);
    thread.Check("exits 1", RunShell(thread, "exit 1"));
    // The shell kills itself; a child ended by a signal has no exit status to compare.
    thread.Check("killed", RunShell(thread, "kill -KILL $$"));
    thread.Check("not reaped", std::nullopt);
    // An empty log (a sanitizer opens it before writing) is no report.
    std::ofstream(folder / "child.sanitizer.12");
    // The 0 is a wait status too: a normal exit with code 0.
    thread.Check("empty log", 0);
}

// LeakSanitizer's table, as it ends a child whose only leak was suppressed.
constexpr const char* kSuppressionsUsed =
    "-----------------------------------------------------\n"
    "Suppressions used:\n"
    "  count      bytes template\n"
    "      1       1032 libdbus-1.so\n"
    "-----------------------------------------------------\n"
    "\n";

// A leak the suppressions leave standing, with the table between the leak and
// the summary, where LeakSanitizer prints it.
constexpr const char* kLeakReport =
    "\n"
    "=================================================================\n"
    "==4242==ERROR: LeakSanitizer: detected memory leaks\n"
    "\n"
    "Direct leak of 24 byte(s) in 1 object(s) allocated from:\n"
    "    #0 0x4a1f2d in malloc\n"
    "    #1 0x4b3c10 in main /src/main.cpp:3\n"
    "\n"
    "-----------------------------------------------------\n"
    "Suppressions used:\n"
    "  count      bytes template\n"
    "      1       1032 libdbus-1.so\n"
    "-----------------------------------------------------\n"
    "\n"
    "SUMMARY: AddressSanitizer: 24 byte(s) leaked in 1 allocation(s).\n";

// In the first text the upper rule is taken back once the title follows it, the rows are dropped
// up to the lower rule, and the blank line left over counts as empty. In the leak report the same
// steps cut out only the middle, so the text on both sides must survive.
TEST(ChildSanitizerTest, ALogOfTheSuppressionsUsedAloneIsNoReport) {
    EXPECT_EQ(ChildSanitizer::ReportIn(kSuppressionsUsed), "");
    EXPECT_EQ(ChildSanitizer::ReportIn(""), "");
    const std::string report = ChildSanitizer::ReportIn(kLeakReport);
    EXPECT_NE(report.find("ERROR: LeakSanitizer: detected memory leaks"), std::string::npos) << report;
    EXPECT_NE(report.find("#1 0x4b3c10 in main /src/main.cpp:3"), std::string::npos) << report;
    EXPECT_NE(report.find("SUMMARY: AddressSanitizer: 24 byte(s) leaked"), std::string::npos) << report;
    EXPECT_EQ(report.find("Suppressions used"), std::string::npos) << report;
    EXPECT_EQ(report.find("libdbus-1.so"), std::string::npos) << report;
    // A line of its own that only looks like the table's title is kept.
    EXPECT_EQ(ChildSanitizer::ReportIn("Suppressions used:\n"), "Suppressions used:\n");
}

TEST(ChildSanitizerTest, AChildsLogWithOnlyTheSuppressionsUsedFailsNothingAndALeakFails) {
    ChildFolder folder;
    const ChildSanitizer address(folder / "child.sanitizer", SanitizerKind::Address);
    // The temporary stream closes at the end of the statement, so the text is on file before Check
    // reads it.
    std::ofstream(folder / "child.sanitizer.31") << kSuppressionsUsed;
    address.Check("suppressed only", 0);
    std::ofstream(folder / "child.sanitizer.32") << kLeakReport;
    EXPECT_NONFATAL_FAILURE(address.Check("the child", 0), "ERROR: LeakSanitizer: detected memory leaks");
}

}  // namespace
