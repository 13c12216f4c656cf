/*
 * Formats a message, adds its prefix and hands the line to one replaceable print function, held
 * with the verbosity in a single process-wide instance. Info lines need a level of at least 2 and
 * warnings at least 1, while errors ignore the level and leave as exceptions.
 */
#include "common/runtime/Logger.h"

#include <fmt/chrono.h>

#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace Quorvane::utility {

Logger::Logger()
    : print_fcn_([](const std::string& line) {
          std::fputs(line.c_str(), stdout);
          std::fputs("\n", stdout);
          // Lines must reach a redirected log at once, not when a buffer fills.
          std::fflush(stdout);
      }) {}

Logger& Logger::i() {
    static Logger instance;
    return instance;
}

void Logger::SetPrintFunction(PrintFunction print) { print_fcn_ = std::move(print); }

void Logger::VInfo(fmt::string_view format, fmt::format_args args) const {
    if (verbosity_level_ <= 1) {
        return;
    }
    print_fcn_(fmt::format("[Quorvane INFO] {}", fmt::vformat(format, args)));
}

void Logger::VWarning(fmt::string_view format, fmt::format_args args) const {
    if (verbosity_level_ <= 0) {
        return;
    }
    const std::string line = fmt::format("[Quorvane WARNING] {}", fmt::vformat(format, args));
    print_fcn_(ColorString(line, Yellow, 1));
}

void Logger::VError(fmt::string_view format, fmt::format_args args) const {
    const std::string line = fmt::format("[Quorvane ERROR] {}", fmt::vformat(format, args));
    throw std::runtime_error(ColorString(line, Red, 1));
}

std::string Logger::ColorString(const std::string& text, int color, int highlight) const {
    // Yellow (3) with highlight 1 gives "1;33" before the text; the closing sequence resets the
    // terminal.
    return fmt::format("\x1b[{};{}m{}\x1b[0;m", highlight, 30 + color, text);
}

void Logger::ChangeConsoleColor(int color, int highlight) const {
    // Character 27 is the escape. This goes straight to standard output, past print_fcn_, so a
    // replaced print function does not see it.
    std::printf("%c[%d;%dm", 27, highlight, 30 + color);
}

void Logger::ResetConsoleColor() const { std::printf("%c[0;m", 27); }

std::string GetCurrentTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills the caller's own struct, so concurrent calls share no static buffer.
    localtime_r(&now, &local);
    return fmt::format("{:%Y-%m-%d-%H-%M-%S}", local);
}

}  // namespace Quorvane::utility
