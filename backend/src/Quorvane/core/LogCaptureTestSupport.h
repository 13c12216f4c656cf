#pragma once

// For tests: the default logger writes into a string while the scope lives,
// and the previous logger comes back at its end.

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <sstream>
#include <string>

namespace Quorvane::testing {

class LogCapture {
public:
    LogCapture() : previous_(spdlog::default_logger()) {
        spdlog::set_default_logger(std::make_shared<spdlog::logger>(
            "test capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(stream_)));
    }
    ~LogCapture() { spdlog::set_default_logger(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::string Text() const { return stream_.str(); }

private:
    std::ostringstream stream_;
    std::shared_ptr<spdlog::logger> previous_;
};

}  // namespace Quorvane::testing
