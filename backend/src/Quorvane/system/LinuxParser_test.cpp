/*
 * Checks the parser's figures, and those that Processor, Process and System give for the same
 * files. A test writes files with Put, reads them back through these functions and may then
 * replace or remove a file for the next case, which works because the parser keeps nothing between
 * calls. Tick counts are built from ClockTicks where the expected seconds must hold at any tick
 * rate. The last test needs no files and covers only the formatting of times.
 */
#include "Quorvane/system/LinuxParser.h"

#include "Quorvane/system/System.h"
#include "Quorvane/system/SystemFiguresTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quorvane {
namespace {

using ParserFiles = testing::SystemFilesRoot;

// A per-process stat line whose times are whole seconds at this machine's tick rate.
std::string StatLine(int pid, const std::string& name, long busySeconds, long startSeconds) {
    const long hz = LinuxParser::ClockTicks();
    // After the closing bracket S is field 3, so busySeconds lands in field 14, the user time,
    // with fields 15 to 17 at 0, and startSeconds lands in field 22.
    return std::to_string(pid) + " (" + name + ") S 1 1 1 0 -1 4194560 10 0 0 0 " +
           std::to_string(busySeconds * hz) + " 0 0 0 20 0 1 0 " + std::to_string(startSeconds * hz) +
           " 1000 100\n";
}

TEST_F(ParserFiles, MemoryUtilizationFromMeminfo) {
    struct Case {
        const char* what;
        const char* meminfo;
        float utilization;
    };
    // In the second case the last MemTotal wins: a total of 1.0 and 0.001 free, in units of 1000
    // kB, give 0.999.
    const Case cases[] = {
        {"used over total", "MemTotal:       1000 kB\nMemFree:         250 kB\nMemAvailable: 600 kB\n",
         0.75f},
        {"a later line replaces an earlier", "MemTotal: 10 kB\nMemFree: 1 kB\nMemTotal: 1000 kB\n", 0.999f},
        {"no free figure", "MemTotal: 1000 kB\n", 0.0f},
        {"a zero total", "MemTotal: 0 kB\nMemFree: 0 kB\n", 0.0f},
        // (0.1 - 0.2) / 0.1: read as it stands.
        {"more free than total", "MemTotal: 100 kB\nMemFree: 200 kB\n", -1.0f},
        {"words that are no numbers", "MemTotal: lots kB\nMemFree: 1 kB\n", 0.0f},
    };
    for (const Case& c : cases) {
        Put("/proc/meminfo", c.meminfo);
        EXPECT_FLOAT_EQ(LinuxParser::MemoryUtilization(), c.utilization) << c.what;
    }
    Remove("/proc/meminfo");
    EXPECT_EQ(LinuxParser::MemoryUtilization(), 0.0f) << "no file";
}

TEST_F(ParserFiles, SystemWideFacts) {
    Put("/proc/uptime", "12345.67 100.0\n");
    Put("/proc/version", "Linux version 6.1.0-test (builder@host) #1 SMP PREEMPT\n");
    Put("/etc/os-release", "NAME=\"Test\"\nPRETTY_NAME=\"Test Linux 12 (quiet)\"\nID=test\n");
    // User 3000 and system 1000 make 4000 active ticks, and the fourth column, 7000, is idle. The
    // cpu0 line must not be counted in either sum.
    Put("/proc/stat",
        "cpu  3000 0 1000 7000 0 0 0 0 0 0\ncpu0 1 2 3 4\nintr 1 2 3\nprocesses 777\nprocs_running 3\n");
    EXPECT_EQ(LinuxParser::UpTime(), 12345);
    EXPECT_EQ(LinuxParser::Kernel(), "6.1.0-test");
    EXPECT_EQ(LinuxParser::OperatingSystem(), "Test Linux 12 (quiet)") << "quotes gone, blanks kept";
    EXPECT_EQ(LinuxParser::TotalProcesses(), 777);
    EXPECT_EQ(LinuxParser::RunningProcesses(), 3);
    EXPECT_EQ(LinuxParser::CpuUtilization(), std::vector<std::string>{"3000"});
    const long hz = LinuxParser::ClockTicks();
    // The integer division matches the rounding down in Seconds: at 100 ticks a second this is 40.
    EXPECT_EQ(LinuxParser::ActiveJiffies(), 4000 / hz);
    EXPECT_EQ(LinuxParser::IdleJiffies(), 7000 / hz);

    // Whole seconds since boot: 3 busy and 7 idle make 0.3.
    Put("/proc/stat", "cpu  " + std::to_string(3 * hz) + " 0 0 " + std::to_string(7 * hz) + " 0 0 0 0 0 0\n");
    EXPECT_FLOAT_EQ(Processor().Utilization(), 0.3f);
    Put("/proc/stat", "cpu  0 0 0 0 0 0 0 0 0 0\n");
    EXPECT_EQ(Processor().Utilization(), 0.0f) << "no time known";
    Remove("/proc/stat");
    EXPECT_EQ(Processor().Utilization(), 0.0f) << "no file";
}

TEST_F(ParserFiles, ProcessFilesAndTheirUsers) {
    Put("/etc/passwd",
        "root:x:0:0:root:/root:/bin/bash\n"
        "nopass::1000:1000::/home/nopass:/bin/sh\n"
        "operator:x:1001:1001:The Operator:/home/operator:/bin/sh\n");
    Put("/proc/uptime", "500.00 10.0\n");
    // The name holds a ')' of its own. Counting from that one would shift the fields by one, and
    // the start time would read as the 0 of field 21 instead of 100 seconds.
    Put("/proc/42/stat", StatLine(42, "a b) c", 40, 100));
    Put("/proc/42/status",
        "Name:\ta b) c\nUid:\t1000\t1000\t1000\t1000\nVmSize:\t  123456 kB\nVmSize:\t  234567 kB\n");
    // The length is given because the text holds NUL bytes, at which a plain C string would end.
    Put("/proc/42/cmdline", std::string("prog\0--flag\0", 12));
    Put("/proc/1/stat", StatLine(1, "init", 1, 0));
    Put("/proc/1/status", "Name:\tinit\nUid:\t0\t0\t0\t0\n");

    EXPECT_EQ(LinuxParser::UpTime(42), 100) << "fields counted after the last ')'";
    EXPECT_EQ(LinuxParser::ActiveJiffies(42), 40);
    EXPECT_EQ(LinuxParser::Uid(42), "1000");
    EXPECT_EQ(LinuxParser::User(42), "nopass") << "an empty password field keeps the uid in place";
    EXPECT_EQ(LinuxParser::User(1), "root");
    EXPECT_EQ(LinuxParser::Ram(42), "234") << "the last VmSize, in units of 1000 kB";
    EXPECT_EQ(LinuxParser::Ram(1), "0") << "a kernel thread has no VmSize";
    EXPECT_EQ(LinuxParser::Command(42), std::string("prog\0--flag\0", 12));
    const Process process(42);
    EXPECT_EQ(process.UpTime(), 100) << "the start time, not the age";
    EXPECT_FLOAT_EQ(process.CpuUtilization(), 0.1f) << "40 s over an age of 400 s";

    EXPECT_EQ(LinuxParser::UpTime(99), 0) << "a process that is gone";
    EXPECT_EQ(LinuxParser::User(99), "");
    // Only fields 3 to 5 follow the name, so neither the times from field 14 on nor the start time
    // in field 22 can be read.
    Put("/proc/43/stat", "43 (short) S 1 2\n");
    EXPECT_EQ(LinuxParser::UpTime(43), 0) << "a line cut short";
    EXPECT_EQ(LinuxParser::ActiveJiffies(43), 0);
}

TEST_F(ParserFiles, TheProcessListIsSortedByShareWithAProcessOfAgeZeroLast) {
    Put("/proc/uptime", "1000.5 10.0\n");
    Put("/proc/10/stat", StatLine(10, "half", 450, 100));   // 450 s over 900 s
    Put("/proc/11/stat", StatLine(11, "new", 0, 1000));     // started this second
    Put("/proc/12/stat", StatLine(12, "busy", 1800, 100));  // 1800 s over 900 s, several cores
    Put("/proc/13/stat", StatLine(13, "idle", 0, 500));
    // Neither this entry nor the next may reach the list: the first has a name that is not all
    // digits, the second has a numeric name but is no folder.
    Put("/proc/self-link/stat", "not a process\n");
    Put("/proc/14", "a file, not a process folder");
    System system;
    const std::vector<Process>& processes = system.Processes();
    ASSERT_EQ(processes.size(), 4u);
    EXPECT_EQ(processes[0].Pid(), 12);
    EXPECT_FLOAT_EQ(processes[0].CpuUtilization(), 2.0f);
    EXPECT_EQ(processes[1].Pid(), 10);
    EXPECT_FLOAT_EQ(processes[1].CpuUtilization(), 0.5f);
    // Processes 11 and 13 both have a share of 0, so their order is left open. For 11 the age is
    // 1000 - 1000 = 0, which must give 0 and not a division by zero.
    for (std::size_t i = 2; i < processes.size(); ++i) {
        EXPECT_EQ(processes[i].CpuUtilization(), 0.0f) << processes[i].Pid();
    }
}

// The pairs sit on both sides of the padding rule: 35999 s is 9 h 59 min 59 s and gets a leading
// zero, while 36000 s does not need one. Hours do not wrap into days, so 360000 s shows 100 hours.
TEST(FormatElapsedTime, HoursMinutesAndSecondsOfTwoDigitsAtLeast) {
    // The rules read as written for a negative count too: each part below its bound gets its "0".
    const std::pair<long, const char*> cases[] = {
        {0, "00:00:00"},       {3661, "01:01:01"}, {35999, "09:59:59"}, {36000, "10:00:00"},
        {360000, "100:00:00"}, {599, "00:09:59"},  {-1, "00:00:0-1"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(Format::ElapsedTime(seconds), text) << seconds;
    }
}

}  // namespace
}  // namespace Quorvane
