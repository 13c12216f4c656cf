/*
 * Small stateless wrappers around the process environment, the monotonic clock and the shared
 * string splitter.
 */
#include "Quorvane/transport/Helpers.h"

#include "common/runtime/StringUtility.h"

#include <chrono>
#include <cstdlib>

#include <unistd.h>

namespace Transport::v1 {

bool Env(const std::string& name, std::string& value) {
    const char* text = std::getenv(name.c_str());
    // getenv returns null only for an unset variable; one set to empty text still yields true.
    if (text == nullptr) {
        return false;
    }
    value = text;
    return true;
}

pid_t GetProcessId() { return ::getpid(); }

std::int64_t SteadyNowNs() {
    // The clock's epoch is unspecified, so only differences between readings mean anything.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::vector<std::string> Split(const std::string& text, char delimiter) {
    std::vector<std::string> pieces;
    Quorvane::utility::SplitString(pieces, text, std::string(1, delimiter), false);
    return pieces;
}

}  // namespace Transport::v1
