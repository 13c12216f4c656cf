/*
 * Checks the logger's filtering, locking and receiver limit. Level, quiet flag and receivers are
 * process-wide and receivers cannot be removed, so each test puts its body in
 * EXPECT_IN_FRESH_PROCESS. A body returns 0 when its checks hold and another number when one
 * fails.
 */
#include "stripcam/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stripcam/StripcamTestSupport.h"

namespace {

struct Received {
    std::vector<std::string> messages;
    // These point to storage inside log_log that ends with the call, so they may be compared but
    // not dereferenced later.
    std::vector<const struct tm*> times;
};

void Collect(log_Event* ev) {
    auto* received = static_cast<Received*>(ev->udata);
    char text[128];
    // Text beyond 127 characters is cut off; the messages here are far shorter.
    vsnprintf(text, sizeof(text), ev->fmt, ev->ap);
    received->messages.push_back(std::string(log_level_string(ev->level)) + " " + text);
    received->times.push_back(ev->time);
}

TEST(Log, LevelAndQuietFilterOnlyStandardError) {
    EXPECT_IN_FRESH_PROCESS([] {
        Received low;
        Received high;
        if (log_add_callback(Collect, &low, LOG_TRACE) != 0 ||
            log_add_callback(Collect, &high, LOG_WARN) != 0) {
            return 1;
        }
        testing::internal::CaptureStderr();
        log_trace("%s %d", "first", 1);
        log_set_level(LOG_ERROR);
        log_trace("%s", "hidden");
        log_error("%s", "shown");
        log_set_quiet(true);
        log_fatal("%s", "quiet");
        const std::string err = testing::internal::GetCapturedStderr();
        const bool stderr_ok =
            err.find("TRACE") != std::string::npos && err.find("first 1") != std::string::npos &&
            err.find("hidden") == std::string::npos && err.find("ERROR") != std::string::npos &&
            err.find("quiet") == std::string::npos;
        // The low receiver gets all four messages although two are kept from standard error. The
        // high one was added at LOG_WARN and gets the last two, so low's index 2 and high's index
        // 0 are the same message.
        const bool receivers_ok = low.messages == std::vector<std::string>{"TRACE first 1", "TRACE hidden",
                                                                           "ERROR shown", "FATAL quiet"} &&
                                  high.messages == std::vector<std::string>{"ERROR shown", "FATAL quiet"};
        // Receivers of one message see the same time.
        const bool same_time = low.times[2] == high.times[0];
        if (!stderr_ok) {
            fprintf(stderr, "stderr was: %s\n", err.c_str());
        }
        return stderr_ok && receivers_ok && same_time ? 0 : 2;
    });
}

std::vector<bool> g_lock_calls;
void RecordLock(bool lock, void*) {
    g_lock_calls.push_back(lock);
}

// With quiet set and no receivers, the lock function alone makes log_log go on, and it must record
// one true followed by one false.
TEST(Log, TheLockFunctionWrapsEveryMessageEvenOneThatGoesNowhere) {
    EXPECT_IN_FRESH_PROCESS([] {
        log_set_lock(RecordLock, nullptr);
        log_set_quiet(true);
        log_info("%s", "nowhere");
        return g_lock_calls == std::vector<bool>{true, false} ? 0 : 1;
    });
}

TEST(Log, ThirtyThirdReceiverIsRefused) {
    EXPECT_IN_FRESH_PROCESS([] {
        // Static, because the logger keeps the pointer after this body returns.
        static Received sink;
        for (int i = 0; i < 32; ++i) {
            if (log_add_callback(Collect, &sink, LOG_FATAL) != 0) {
                return 1;
            }
        }
        // log_add_fp registers through log_add_callback, so the full table refuses both.
        return log_add_callback(Collect, &sink, LOG_FATAL) == -1 && log_add_fp(stderr, LOG_FATAL) == -1 ? 0
                                                                                                        : 2;
    });
}

}  // namespace
