/*
 * Drives the exported operations against the simulated head: start-up and its failures, the
 * shutdown on SIGINT, the interrupt switches and the text printed along the way. Scenarios run in
 * a process of their own, because the device set, the series logic and the SIGINT handling belong
 * to the whole process and a second start-up is refused. GetLibVersion selects the model and has
 * to come before RegisterHardwareInit, which builds the devices and starts the capture streams.
 * The outcome is read back from the head's journal, its registers and the open state of its
 * devices. A scenario returns 0 when all held and otherwise a number that tells which check
 * failed.
 */
#include "stripcam/QuorvaneApi.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "stripcam/Devices/FpgaLogic.h"
#include "stripcam/Log.h"
#include "stripcam/SignalHandler.h"
#include "stripcam/StripcamTestSupport.h"

namespace QuorvaneSDK {
namespace {

using Testing::FindEntry;
using Testing::Head;

const std::string kDefaultModelName(Quorvane::series::kDefaultSimulatedModel);
// Base address of the trigger registers. Register 1 receives 3 during start-up, and the shutdown
// tests take a 0 there as proof that triggering has stopped.
constexpr uint32_t kTriggerBlock = 0x43C10000;

// 0 when the journal holds entries starting with each prefix, in this order.
int CheckOrder(std::initializer_list<const char*> prefixes) {
    const std::vector<std::string> journal = Head().Journal().Entries();
    int position = 0;
    int step = 0;
    for (const char* prefix : prefixes) {
        // Counted before the search, so a missing first prefix returns 1 and cannot be confused
        // with the 0 for success.
        ++step;
        const int found = FindEntry(journal, prefix, position);
        if (found < 0) {
            fprintf(stderr, "journal: \"%s\" missing after entry %d\n", prefix, position);
            return step;
        }
        // Moving past the match keeps one entry from serving two prefixes: "fpga 43c00000[0]"
        // followed by "fpga 43c00000[0] = 00000003" needs two separate writes. Unrelated entries
        // in between are skipped.
        position = found + 1;
    }
    return 0;
}

// Polls about once a millisecond for up to five seconds, for effects that happen on another
// thread. The predicate is tried before the clock, so a condition that already holds returns
// without sleeping.
template <class Predicate>
bool WaitFor(Predicate predicate) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(QuorvaneApi, StartSequenceRunsInOrderAgainstTheSimulatedDevices) {
    EXPECT_IN_FRESH_PROCESS([] {
        if (GetLibVersion(kDefaultModelName.c_str()) != 41915) {
            return 100;
        }
        // Drops what selecting the model may have logged, so the order check sees the entries from
        // RegisterHardwareInit onwards.
        Head().Journal().Clear();
        if (RegisterHardwareInit() != 0) {
            return 101;
        }
        // Devices built (range LED dark), routing, exposure, camera reset, trigger,
        // sensor start-up, laser mode, capture streams, then the IMX252 self-test.
        const int order = CheckOrder({
            "gpio 961 value 1", "gpio 963 value 1", "fpga 43c20000[16] = 80000000",
            "fpga 43c40000[0] = 00000002", "fpga 43c00000[6] = 00000001", "fpga 43c00000[6] = 0000bb81",
            "fpga 43c00000[0]", "fpga 43c00000[0] = 00000003", "fpga 43c10000[1] = 00000003",
            "fpga 43c10000[2] = 00030d40", "i2c /dev/i2c-0 10: 30 00 00", "i2c /dev/i2c-0 10: 30 0d 00",
            "i2c /dev/i2c-0 10: 30 1d 01", "fpga 43c00000[10] = 00000000", "open /dev/video",
            "streamon /dev/video",
            "fpga 43c10000[1] = 0000004b",  // the self-test's software trigger with acquisition on
        });
        // CheckOrder returns the failing step, 1 to 17 for this list, which keeps clear of the
        // codes 50 to 52 and 100 to 101 used around it.
        if (order != 0) {
            return order;
        }
        // How the two streams' entries interleave is left open; what must hold is that each device
        // is opened before it is told to stream.
        for (const char* device : {"/dev/video0", "/dev/video1"}) {
            if (CheckOrder({("open " + std::string(device)).c_str(),
                            ("streamon " + std::string(device)).c_str()}) != 0) {
                return 50;
            }
        }
        // The tx48 variant values reached the sensor before its start-up: row time 216.
        if (CheckOrder({"i2c /dev/i2c-0 10: 30 14 d9", "fpga 43c00000[11] = 00001b"}) != 0) {
            // The second prefix ends after six hex digits where the journal prints eight, so the
            // lowest byte of that register value is left open.
            return 51;
        }
        return Head().StripDevice().IsStreaming() && Head().VideoDevice().IsStreaming() ? 0 : 52;
    });
}

// Two ways to have no series logic: no model was ever named, or the name matched none. Both must
// refuse the start-up and leave the capture devices unopened.
TEST(QuorvaneApi, HardwareInitFailsWithoutSeriesLogic) {
    EXPECT_IN_FRESH_PROCESS([] {
        if (RegisterHardwareInit() == 0) {
            return 1;
        }
        GetLibVersion("X99-not-a-model");
        if (RegisterHardwareInit() == 0) {
            return 2;
        }
        return Head().VideoDevice().IsOpen() || Head().StripDevice().IsOpen() ? 3 : 0;
    });
}

TEST(QuorvaneApi, HardwareInitFailsWhenTheFpgaCannotBeReached) {
    EXPECT_IN_FRESH_PROCESS([] {
        GetLibVersion(kDefaultModelName.c_str());
        // Set after the model is chosen, so the failure falls inside RegisterHardwareInit. FPGA
        // writes come before the capture streams in the start sequence, hence the video device
        // must still be closed.
        Head().Fpga().SetUnreachable(true);
        return RegisterHardwareInit() != 0 && !Head().VideoDevice().IsOpen() ? 0 : 1;
    });
}

TEST(QuorvaneApi, HardwareInitFailsWhenACaptureDeviceDoesNotOpenAndCanBeRetried) {
    EXPECT_IN_FRESH_PROCESS([] {
        GetLibVersion(kDefaultModelName.c_str());
        // Opening this one device now fails with ENODEV; the call with 0 further down lifts that
        // again. The other device can still open, so the test covers a start-up that fails
        // halfway.
        Head().System().FailOpen("/dev/video1", ENODEV);
        if (RegisterHardwareInit() == 0) {
            return 1;
        }
        // Both streams were stopped and released, not left looping on a dead device.
        if (Head().VideoDevice().IsOpen() || Head().StripDevice().IsOpen()) {
            return 2;
        }
        // The retry runs in the same process, so the failed attempt must not have left anything
        // behind that makes RegisterHardwareInit believe it is already started.
        Head().System().FailOpen("/dev/video1", 0);
        if (RegisterHardwareInit() != 0) {
            return 3;
        }
        return RegisterHardwareInit() != 0 ? 0 : 4;  // a second start-up is refused
    });
}

TEST(QuorvaneApi, StartUpPrintsTheSensorsLines) {
    EXPECT_IN_FRESH_PROCESS([] {
        GetLibVersion(kDefaultModelName.c_str());
        testing::internal::CaptureStdout();
        const int started = RegisterHardwareInit();
        const std::string out = testing::internal::GetCapturedStdout();
        // Searches for the two lines instead of comparing the whole text, so other start-up output
        // may surround them.
        if (started != 0 || out.find("252 init successful\n") == std::string::npos ||
            out.find("PowerOnSelfTest252 successful\n") == std::string::npos) {
            fprintf(stderr, "start-up printed:\n%s", out.c_str());
            return 1;
        }
        return 0;
    });
}

TEST(QuorvaneApi, UnknownModelPrintsBothErrorLinesAndStillAnswersTheVersion) {
    EXPECT_IN_FRESH_PROCESS([] {
        testing::internal::CaptureStdout();
        const int version = GetLibVersion("Z1");
        const std::string out = testing::internal::GetCapturedStdout();
        const bool lines = out ==
                           "error: SeriesLogicFactory::InitSeriesLogicBySeries failed! series_number:10 \n"
                           "error :InitSeriesLogicAndDeviceManager input_model:Z1\n";
        // The version is answered even though no series logic was created; the caller learns of
        // the bad model from the printed lines and from a later start-up that fails.
        return version == 41915 && lines && !SeriesLogicFactory::GetSeriesLogicInstance() ? 0 : 1;
    });
}

TEST(QuorvaneApi, SigintStopsTriggeringClosesTheStreamsAndExitsWithStatusZero) {
    // The child of a threadsafe death test runs the test binary anew instead of continuing a
    // forked copy, so it does not inherit the state of a process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            GetLibVersion(kDefaultModelName.c_str());
            if (RegisterHardwareInit() != 0) {
                // _exit skips the exit handlers and gives a status of its own, so a failed start
                // cannot pass for the orderly exit with status 0.
                _exit(10);
            }
            // The host's exit handlers run, after the shutdown sequence.
            std::atexit([] {
                // Sampled inside the exit handler: the line that EXPECT_EXIT looks for on standard
                // error shows that the shutdown was complete before the handlers ran. Status 0
                // alone would not show that order.
                const bool stopped = Head().Fpga().Peek(kTriggerBlock, 1) == 0;
                const bool closed = !Head().VideoDevice().IsOpen() && !Head().StripDevice().IsOpen();
                fputs(stopped && closed ? "host exit handler: stopped and closed\n"
                                        : "host exit handler: open\n",
                      stderr);
            });
            raise(SIGINT);
            std::this_thread::sleep_for(std::chrono::seconds(10));
            _exit(12);  // the shutdown never came
        },
        ::testing::ExitedWithCode(0), "host exit handler: stopped and closed");
}

TEST(QuorvaneApi, TheSigintShutdownStopsTriggeringAndClosesTheStreams) {
    EXPECT_IN_FRESH_PROCESS([] {
        GetLibVersion(kDefaultModelName.c_str());
        if (RegisterHardwareInit() != 0) {
            return 1;
        }
        // Called directly, without a signal: the sequence itself does not end the process, so its
        // effects can be checked afterwards.
        RunShutdownSequence();
        const bool stopped = Head().Fpga().Peek(kTriggerBlock, 1) == 0;
        const bool closed = !Head().VideoDevice().IsOpen() && !Head().StripDevice().IsOpen();
        return stopped && closed ? 0 : 2;
    });
}

// Counts the threads of this process, which Linux lists as one directory per thread. The entries
// "." and ".." are left out by their leading dot; if the directory cannot be opened the result is
// 0.
int ThreadCount() {
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            count += entry->d_name[0] != '.' ? 1 : 0;
        }
        closedir(tasks);
    }
    return count;
}

bool SigintIsDefault() {
    struct sigaction now {};
    // A null new action makes sigaction report the current handling without changing it. A failed
    // query counts as not default.
    return sigaction(SIGINT, nullptr, &now) == 0 && now.sa_handler == SIG_DFL;
}

TEST(QuorvaneApi, StartAndStopLeaveNoThreadAndGiveSigintBack) {
    EXPECT_IN_FRESH_PROCESS([] {
        Testing::FreshChecks checks;
        GetLibVersion(kDefaultModelName.c_str());
        FRESH_CHECK(checks, RegisterHardwareInit() == 0);
        FRESH_CHECK(checks, !SigintIsDefault());
        // Ends the capture streams before the threads are counted, so that the library's shutdown
        // thread is the one difference left between this count and the next.
        RunShutdownSequence();
        // The simulated head's own thread stays; the library's shutdown thread goes.
        const int running = ThreadCount();
        RemoveShutdownOnSigint();
        FRESH_CHECK(checks, SigintIsDefault());
        // A joined thread may linger in /proc for a moment.
        FRESH_CHECK(checks, WaitFor([&] { return ThreadCount() == running - 1; }));
        // A later start takes SIGINT over again with a thread of its own.
        FRESH_CHECK(checks, InstallShutdownOnSigint());
        // Checked without waiting: the new thread must already exist when InstallShutdownOnSigint
        // returns.
        FRESH_CHECK(checks, ThreadCount() == running);
        RemoveShutdownOnSigint();
        FRESH_CHECK(checks, WaitFor([&] { return ThreadCount() == running - 1; }));
        RemoveShutdownOnSigint();  // a second stop finds nothing to end
        FRESH_CHECK(checks, SigintIsDefault());
        return checks.Result();
    });
}

// Atomic because it is raised inside a signal handler and read by the test's ordinary code.
std::atomic<int> g_host_sigints{0};
void HostSigintHandler(int) {
    ++g_host_sigints;
}

TEST(QuorvaneApi, HostSigintHandlingIsNeverReplaced) {
    EXPECT_IN_FRESH_PROCESS([] {
        struct sigaction host {};
        // The host's handler has to be in place before the start-up, which is when the library
        // would otherwise take SIGINT for itself.
        host.sa_handler = &HostSigintHandler;
        sigemptyset(&host.sa_mask);
        sigaction(SIGINT, &host, nullptr);
        GetLibVersion(kDefaultModelName.c_str());
        if (RegisterHardwareInit() != 0) {
            return 1;
        }
        struct sigaction now {};
        sigaction(SIGINT, nullptr, &now);
        if (now.sa_handler != &HostSigintHandler) {
            return 2;
        }
        // raise returns only after the handler has run on this thread, so the count can be read at
        // once. The video device still being open shows that the library's shutdown was not set
        // off.
        raise(SIGINT);
        return g_host_sigints == 1 && Head().VideoDevice().IsOpen() ? 0 : 3;
    });
}

TEST(QuorvaneApi, SignalHandlerClassInstallsAnEmptyHandler) {
    EXPECT_IN_FRESH_PROCESS([] {
        SignalHandler handler;
        if (handler.install() != 0) {
            return 1;
        }
        // With the default handling this would end the process, so reaching the next line is the
        // whole proof.
        raise(SIGINT);
        return 0;  // still alive
    });
}

std::atomic<int> g_pulses{0};
// Starts at 9, a level no edge reports, so the later check for 1 cannot pass by its starting
// value.
std::atomic<unsigned> g_last_level{9};
void OnPulse(unsigned int level) {
    // The level is stored before the count goes up: a test that has seen g_pulses reach 1 is then
    // sure to read the level of that pulse.
    g_last_level = level;
    ++g_pulses;
}
std::atomic<int> g_da_events{0};
void OnDa() {
    ++g_da_events;
}

TEST(QuorvaneApi, InterruptSwitchesStartAndJoinTheirNotifiers) {
    EXPECT_IN_FRESH_PROCESS([] {
        GetLibVersion(kDefaultModelName.c_str());
        if (RegisterHardwareInit() != 0) {
            return 1;
        }
        // Registered before the notifier exists: kept class-wide.
        RegisterEventHandler(STRIPCAM_EVENT_PULSE_SIGNAL, reinterpret_cast<void*>(&OnPulse));
        RegisterEventHandler(STRIPCAM_EVENT_DA_ARRIVED, reinterpret_cast<void*>(&OnDa));
        RegisterEventHandler(4, reinterpret_cast<void*>(&OnDa));  // unknown type: ignored
        // Covers the three answers of the switch: 0 when it takes effect, -2 when it is already
        // on, -1 for a value other than 0 and 1.
        if (SetExtTriggerState(1) != 0 || SetExtTriggerState(1) != -2 || SetExtTriggerState(2) != -1) {
            return 2;
        }
        // The notifier opens its device on its own thread, possibly after the switch has returned.
        // The edge is sent only once the device is open, as it would otherwise find no listener.
        if (!WaitFor([] { return Head().ExternalTriggerInterrupt().OpenCount() == 1; }) ||
            !Head().ExternalTriggerEdge(true) || !WaitFor([] { return g_pulses == 1; }) ||
            g_last_level != 1) {
            return 3;
        }
        // No waiting here: switching off joins the notifier, so the device must be closed on
        // return. Switching off twice answers 0, unlike switching on twice.
        if (SetExtTriggerState(0) != 0 || Head().ExternalTriggerInterrupt().OpenCount() != 0 ||
            SetExtTriggerState(0) != 0) {
            return 4;  // switched off: the thread has ended and closed its device
        }
        // With the switch off, the head must report that the edge reached nobody, and the FPGA's
        // interrupt must be disabled as well.
        if (Head().ExternalTriggerEdge(true) || Head().Fpga().ExternalTriggerInterruptEnabled()) {
            return 5;
        }
        if (SetDADelayState(1) != 0 || !WaitFor([] { return Head().DaInterrupt().OpenCount() == 1; }) ||
            !Head().DaArrived() || !WaitFor([] { return g_da_events == 1; })) {
            return 6;
        }
        // The pulse count still being 1 shows that neither the edge sent while switched off nor
        // the DA event reached OnPulse.
        return SetDADelayState(0) == 0 && Head().DaInterrupt().OpenCount() == 0 && g_pulses == 1 ? 0 : 7;
    });
}

TEST(QuorvaneApi, ASwitchThatChangesNothingSaysSoOnStandardOutput) {
    EXPECT_IN_FRESH_PROCESS([] {
        GetLibVersion(kDefaultModelName.c_str());
        if (RegisterHardwareInit() != 0) {
            return 1;
        }
        testing::internal::CaptureStdout();
        // The && chain fixes the order of the calls. Four of the eight change nothing, namely the
        // first, third, sixth and eighth, and each of these prints one line.
        const bool answers = SetExtTriggerState(0) == 0 && SetDADelayState(1) == 0 &&
                             SetDADelayState(1) == -2 && SetDADelayState(0) == 0 &&
                             SetExtTriggerState(1) == 0 && SetExtTriggerState(1) == -2 &&
                             SetExtTriggerState(0) == 0 && SetDADelayState(0) == 0;
        const std::string out = testing::internal::GetCapturedStdout();
        if (!answers) {
            return 2;
        }
        // Compared exactly, including the space after each newline, which therefore stands at the
        // start of the following line and at the very end.
        const std::string expected =
            "SetExtTriggerState This thread has been closed!\n "
            "SetDADelayState This thread has been opened!\n "
            "SetExtTriggerState This thread has been opened!\n "
            "SetDADelayState This thread has been closed!\n ";
        if (out != expected) {
            fprintf(stderr, "standard output: \"%s\"\n", out.c_str());
            return 3;
        }
        return 0;
    });
}

TEST(QuorvaneApi, OperationsBeforeHardwareInitReportErrors) {
    EXPECT_IN_FRESH_PROCESS([] {
        // Status operations answer -1, while those that return a value answer with all bits set in
        // their own width: 32 bits for GetTriSpacing, 64 for GetTimerCounter.
        const bool errors = SetTriMode(1) == -1 && GetTriSpacing() == 0xFFFFFFFFu && OpenLaser() == -1 &&
                            SetExposureTime(1, 100) == -1 && GetTimerCounter() == ~uint64_t{0} &&
                            GetDigitalPOTResolution() == 0xFFFFFFFFu;
        return errors ? 0 : 1;
    });
}

}  // namespace
}  // namespace QuorvaneSDK

namespace QuorvaneSDK {
namespace {

TEST(QuorvaneApi, EntryTracesStopOnceTheVersionIsQueried) {
    EXPECT_IN_FRESH_PROCESS([] {
        testing::internal::CaptureStderr();
        // Needs no hardware: the call fails, but its name is traced on entry all the same.
        SetTriMode(1);
        GetLibVersion(kDefaultModelName.c_str());
        SetTriMode(1);
        const std::string err = testing::internal::GetCapturedStderr();
        const size_t first = err.find("SetTriMode");
        // Exactly one hit is wanted, from the call before GetLibVersion. The second search starts
        // one character further on so that it does not find the first hit again.
        const bool once =
            first != std::string::npos && err.find("SetTriMode", first + 1) == std::string::npos;
        return once && err.find("GetLibVersion") == std::string::npos ? 0 : 1;
    });
}

}  // namespace
}  // namespace QuorvaneSDK
