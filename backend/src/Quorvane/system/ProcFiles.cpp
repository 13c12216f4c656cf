/*
 * Reads system files into memory and cuts their text into lines, words and whole numbers. The
 * number parsers report failure through their result; value may have been written even when they
 * return false.
 */
#include "Quorvane/system/ProcFiles.h"

#include "common/runtime/DevicePlatform.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Quorvane::procfiles {

std::string ReadSystemFile(const std::string& absolutePath) {
    std::ifstream file(platform::DevicePlatform::SystemFilePath(absolutePath), std::ios::binary);
    if (!file) {
        return {};
    }
    // Read until the end, not by the size the file reports: the kernel's
    // files report 0 whatever they hold.
    std::string text;
    char chunk[4096];
    while (text.size() < kMaxProcFileBytes) {
        // The last request shrinks to what is left, so the text never grows past the cap.
        const std::size_t wanted = std::min(sizeof chunk, kMaxProcFileBytes - text.size());
        file.read(chunk, static_cast<std::streamsize>(wanted));
        // A short last read puts the stream in a failed state but still delivers bytes, so they
        // are appended before the state is checked.
        text.append(chunk, static_cast<std::size_t>(file.gcount()));
        if (!file) {
            break;
        }
    }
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
    // strtoull itself would skip leading blanks and accept a sign, turning "-1" into a huge
    // number, so the first character must be a digit.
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
    // strtoll sets errno on overflow but does not clear it, so an old error would otherwise look
    // like a failure here.
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(word.c_str(), &end, 10);
    return errno == 0 && end != word.c_str() && end != nullptr && *end == '\0';
}

}  // namespace Quorvane::procfiles
