/*
 * Formats each message and delivers it on the calling thread, first to standard error and then to
 * the registered receivers in registration order. One process-wide state holds the settings and
 * receivers. Registration takes a mutex, while log_log takes none of its own and relies on
 * atomics; an optional lock function supplied by the program brackets the delivery. A slot is not
 * freed once filled, so a receiver's udata must stay valid for as long as anything logs.
 */
#include "stripcam/Log.h"

#include <array>
#include <atomic>
#include <mutex>

namespace {

constexpr int kMaxCallbacks = 32;
constexpr std::array<const char*, 6> kLevelStrings{"TRACE", "DEBUG", "INFO", "WARN", "ERROR", "FATAL"};

struct Callback {
    log_LogFn fn;
    void* udata;
    int level;
};

// Level and quiet are changed while other threads log (GetLibVersion raises
// the level at run time), so they are atomics. Receiver slots are filled
// under registration_mutex and published through callback_count.
struct LoggerState {
    std::atomic<log_LockFn> lock{nullptr};
    std::atomic<void*> lock_udata{nullptr};
    std::atomic<int> level{LOG_TRACE};
    std::atomic<bool> quiet{false};
    std::array<Callback, kMaxCallbacks> callbacks{};
    std::atomic<int> callback_count{0};
    std::mutex registration_mutex;
};

LoggerState& State() {
    static LoggerState* state = new LoggerState();  // lives to the end of the process
    return *state;
}

// Fills the time only once per message, so later receivers reuse the first value. The caller owns
// the storage, which keeps concurrent messages apart.
void SetEventTime(log_Event* ev, struct tm* storage) {
    if (ev->time == nullptr) {
        time_t now = time(nullptr);
        ev->time = localtime_r(&now, storage);
    }
}

void WriteToStderr(log_Event* ev) {
    char time_text[16];
    // strftime returns the length written, here 8, or 0 if the text does not fit, so the
    // terminator always lands inside the buffer.
    time_text[strftime(time_text, sizeof(time_text), "%H:%M:%S", ev->time)] = '\0';
    fprintf(stderr, "%s %-5s %s:%d: ", time_text, log_level_string(ev->level), ev->file, ev->line);
    vfprintf(stderr, ev->fmt, ev->ap);
    fprintf(stderr, "\n");
    fflush(stderr);
}

void WriteToFile(log_Event* ev) {
    char time_text[64];
    time_text[strftime(time_text, sizeof(time_text), "%Y-%m-%d %H:%M:%S", ev->time)] = '\0';
    FILE* fp = static_cast<FILE*>(ev->udata);
    fprintf(fp, "%s %-5s %s:%d: ", time_text, log_level_string(ev->level), ev->file, ev->line);
    vfprintf(fp, ev->fmt, ev->ap);
    fprintf(fp, "\n");
    fflush(fp);
}

}  // namespace

extern "C" {

const char* log_level_string(int level) {
    if (level < 0 || level >= static_cast<int>(kLevelStrings.size())) {
        return "?";
    }
    return kLevelStrings[level];
}

void log_set_lock(log_LockFn fn, void* udata) {
    // The udata is stored before the function and log_log reads them in the opposite order, so a
    // thread that sees the new function also sees its udata.
    State().lock_udata.store(udata);
    State().lock.store(fn);
}

void log_set_level(int level) {
    State().level.store(level, std::memory_order_relaxed);
}

void log_set_quiet(bool enable) {
    State().quiet.store(enable, std::memory_order_relaxed);
}

int log_add_callback(log_LogFn fn, void* udata, int level) {
    LoggerState& state = State();
    std::lock_guard<std::mutex> guard(state.registration_mutex);
    const int count = state.callback_count.load(std::memory_order_relaxed);
    if (count >= kMaxCallbacks || fn == nullptr) {
        return -1;
    }
    state.callbacks[count] = Callback{fn, udata, level};
    // The release store pairs with the acquire load in log_log: a reader that sees the new count
    // also sees the completed slot.
    state.callback_count.store(count + 1, std::memory_order_release);
    return 0;
}

int log_add_fp(FILE* fp, int level) {
    return log_add_callback(WriteToFile, fp, level);
}

void log_log(int level, const char* file, int line, const char* fmt, ...) {
    LoggerState& state = State();
    const int count = state.callback_count.load(std::memory_order_acquire);
    const bool to_stderr =
        !state.quiet.load(std::memory_order_relaxed) && level >= state.level.load(std::memory_order_relaxed);
    const log_LockFn lock = state.lock.load();
    // A lock function prevents this early return, so it is called even for a message without a
    // destination.
    if (!to_stderr && count == 0 && lock == nullptr) {
        return;
    }
    log_Event ev{};
    ev.fmt = fmt;
    ev.file = file;
    ev.line = line;
    ev.level = level;
    struct tm time_storage {};

    void* const lock_udata = state.lock_udata.load();
    if (lock != nullptr) {
        lock(true, lock_udata);
    }
    if (to_stderr) {
        SetEventTime(&ev, &time_storage);
        // Formatting consumes the argument list, so every destination gets a fresh va_start.
        va_start(ev.ap, fmt);
        WriteToStderr(&ev);
        va_end(ev.ap);
    }
    for (int i = 0; i < count; ++i) {
        const Callback& cb = state.callbacks[i];
        if (level >= cb.level) {
            SetEventTime(&ev, &time_storage);
            ev.udata = cb.udata;
            va_start(ev.ap, fmt);
            cb.fn(&ev);
            va_end(ev.ap);
        }
    }
    if (lock != nullptr) {
        lock(false, lock_udata);
    }
}

}  // extern "C"
