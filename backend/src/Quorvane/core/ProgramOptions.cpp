#include "Quorvane/core/ProgramOptions.h"

#include "common/runtime/StringUtility.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace Quorvane::utility {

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
