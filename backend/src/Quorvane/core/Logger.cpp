#include "Quorvane/core/Logger.h"

#include "Quorvane/core/StringUtility.h"

#include <fmt/chrono.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <stdexcept>

namespace Quorvane::utility {

Logger::Logger()
    : print_fcn_([](const std::string& line) {
          std::fputs(line.c_str(), stdout);
          std::fputs("\n", stdout);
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
    return fmt::format("\x1b[{};{}m{}\x1b[0;m", highlight, 30 + color, text);
}

void Logger::ChangeConsoleColor(int color, int highlight) const {
    std::printf("%c[%d;%dm", 27, highlight, 30 + color);
}

void Logger::ResetConsoleColor() const { std::printf("%c[0;m", 27); }

std::string GetCurrentTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return fmt::format("{:%Y-%m-%d-%H-%M-%S}", local);
}

namespace {

const char* FindOptionValue(int argc, char** argv, const std::string& option) {
    for (int i = 0; i < argc; ++i) {
        if (option == argv[i]) {
            return i + 1 < argc ? argv[i + 1] : nullptr;
        }
    }
    return nullptr;
}

// Decimal conversion of the whole text; false on trailing characters or overflow.
bool ParseDouble(const std::string& text, double& out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) {
        return false;
    }
    if (errno == ERANGE && std::fabs(value) > 1.0) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

std::string GetProgramOptionAsString(int argc, char** argv, const std::string& option,
                                     const std::string& defaultValue) {
    const char* value = FindOptionValue(argc, argv, option);
    return value != nullptr ? std::string(value) : defaultValue;
}

int GetProgramOptionAsInt(int argc, char** argv, const std::string& option, int defaultValue) {
    const std::string text = GetProgramOptionAsString(argc, argv, option);
    if (text.empty()) {
        return defaultValue;
    }
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (end != text.c_str() + text.size() || errno == ERANGE ||
        value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) {
        return defaultValue;
    }
    return static_cast<int>(value);
}

double GetProgramOptionAsDouble(int argc, char** argv, const std::string& option, double defaultValue) {
    double value = 0.0;
    return ParseDouble(GetProgramOptionAsString(argc, argv, option), value) ? value : defaultValue;
}

Eigen::VectorXd GetProgramOptionAsEigenVectorXd(int argc, char** argv, const std::string& option,
                                                const Eigen::VectorXd& defaultValue) {
    const std::string text = GetProgramOptionAsString(argc, argv, option);
    if (text.size() < 2) {
        return defaultValue;
    }
    const char open = text.front();
    const char close = text.back();
    const bool matched = (open == '(' && close == ')') || (open == '[' && close == ']') ||
                         (open == '<' && close == '>');
    if (!matched) {
        return defaultValue;
    }
    std::vector<std::string> pieces;
    SplitString(pieces, text.substr(1, text.size() - 2), ",", true);
    Eigen::VectorXd result(static_cast<Eigen::Index>(pieces.size()));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        double value = 0.0;
        if (!ParseDouble(pieces[i], value)) {
            return defaultValue;
        }
        result[static_cast<Eigen::Index>(i)] = value;
    }
    return result;
}

bool ProgramOptionExists(int argc, char** argv, const std::string& option) {
    for (int i = 0; i < argc; ++i) {
        if (option == argv[i]) {
            return true;
        }
    }
    return false;
}

bool ProgramOptionExistsAny(int argc, char** argv, std::initializer_list<std::string> options) {
    for (const auto& option : options) {
        if (ProgramOptionExists(argc, argv, option)) {
            return true;
        }
    }
    return false;
}

}  // namespace Quorvane::utility
