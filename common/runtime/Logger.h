#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>

namespace Quorvane::utility {

// Console logger: "[Quorvane INFO]" and yellow "[Quorvane WARNING]" lines on
// standard output; errors are never printed but raised as std::runtime_error,
// which ends the caller's operation.
class Logger {
public:
    enum TextColor { Black = 0, Red = 1, Green = 2, Yellow = 3, Blue = 4, Magenta = 5, Cyan = 6, White = 7 };
    using PrintFunction = std::function<void(const std::string&)>;

    static Logger& i();

    void VInfo(fmt::string_view format, fmt::format_args args) const;
    [[noreturn]] void VError(fmt::string_view format, fmt::format_args args) const;
    void VWarning(fmt::string_view format, fmt::format_args args) const;

    std::string ColorString(const std::string& text, int color, int highlight) const;
    void ChangeConsoleColor(int color, int highlight) const;
    void ResetConsoleColor() const;

    // Tests capture the lines here; the backend keeps the defaults.
    void SetPrintFunction(PrintFunction print);
    void SetVerbosityLevel(int level) { verbosity_level_ = level; }
    int GetVerbosityLevel() const { return verbosity_level_; }

private:
    Logger();

    int verbosity_level_ = 2;
    PrintFunction print_fcn_;
};

template <class... Args>
void LogInfo(const char* format, const Args&... args) {
    Logger::i().VInfo(format, fmt::make_format_args(args...));
}

template <class... Args>
void LogWarning(const char* format, const Args&... args) {
    Logger::i().VWarning(format, fmt::make_format_args(args...));
}

template <class... Args>
[[noreturn]] void LogError(const char* format, const Args&... args) {
    Logger::i().VError(format, fmt::make_format_args(args...));
}

// Local date and time as "YYYY-MM-DD-HH-MM-SS".
std::string GetCurrentTimeStamp();

}  // namespace Quorvane::utility
