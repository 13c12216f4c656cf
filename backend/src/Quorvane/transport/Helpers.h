#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

namespace Transport::v1 {

// True when the variable is set (also when empty); the value is written only then.
bool Env(const std::string& name, std::string& value);

pid_t GetProcessId();

// Nanoseconds of the monotonic clock.
std::int64_t SteadyNowNs();

// Pieces between delimiters; empty pieces are kept, nothing is trimmed.
std::vector<std::string> Split(const std::string& text, char delimiter);

}  // namespace Transport::v1
