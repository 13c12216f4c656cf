#include "Quorvane/system/ProcFiles.h"

#include "Quorvane/core/DevicePlatform.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Quorvane::procfiles {

std::string ReadDeviceFile(const std::string& absolutePath) {
    std::ifstream file(platform::DevicePlatform::DevicePath(absolutePath), std::ios::binary);
    if (!file) {
        return {};
    }
    std::string text(kMaxProcFileBytes, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    return text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

bool ParseUnsigned(const std::string& word, unsigned long long& value) {
    if (word.empty() || word[0] < '0' || word[0] > '9') {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(word.c_str(), &end, 10);
    return errno == 0 && end != nullptr && *end == '\0';
}

bool ParseSigned(const std::string& word, long long& value) {
    if (word.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(word.c_str(), &end, 10);
    return errno == 0 && end != word.c_str() && end != nullptr && *end == '\0';
}

}  // namespace Quorvane::procfiles
