#include "stripcam/Simulation/SimGpio.h"

#include <algorithm>
#include <cstring>

namespace QuorvaneSDK::Simulation {
namespace {
const std::string kRoot = "/sys/class/gpio/";
}

bool SimGpio::Split(const std::string& path, std::string& number, std::string& file) {
    if (path.compare(0, kRoot.size(), kRoot) != 0) {
        return false;
    }
    const std::string rest = path.substr(kRoot.size());
    if (rest == "export") {
        number.clear();
        file = rest;
        return true;
    }
    const size_t slash = rest.find('/');
    if (rest.compare(0, 4, "gpio") != 0 || slash == std::string::npos) {
        return false;
    }
    number = rest.substr(4, slash - 4);
    file = rest.substr(slash + 1);
    return file == "direction" || file == "value";
}

int SimGpio::Open(const std::string& path, int) {
    std::string number;
    std::string file;
    if (!Split(path, number, file)) {
        return -ENOENT;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    if (number.empty()) {
        return 0;
    }
    if (lines_.count(number) == 0) {
        return -ENOENT;
    }
    if (file == "value" && value_failures_[number]) {
        return -EACCES;
    }
    return 0;
}

ssize_t SimGpio::Read(const std::string& path, void* data, size_t length) {
    std::string number;
    std::string file;
    if (!Split(path, number, file) || number.empty()) {
        return -EINVAL;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    const std::string text = (file == "value" ? lines_[number].value : lines_[number].direction) + "\n";
    const size_t n = std::min(length, text.size());
    std::memcpy(data, text.data(), n);
    return static_cast<ssize_t>(n);
}

ssize_t SimGpio::Write(const std::string& path, const void* data, size_t length) {
    std::string number;
    std::string file;
    if (!Split(path, number, file)) {
        return -EINVAL;
    }
    std::string text(static_cast<const char*>(data), length);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) {
        text.pop_back();
    }
    std::lock_guard<std::mutex> guard(mutex_);
    if (number.empty()) {
        if (text.empty() || lines_.count(text) != 0) {
            return -EBUSY;
        }
        lines_[text] = Line{};
        journal_.Record("gpio export " + text);
        return static_cast<ssize_t>(length);
    }
    Line& line = lines_[number];
    if (file == "direction") {
        if (text != "in" && text != "out") {
            return -EINVAL;
        }
        line.direction = text;
    } else {
        if ((text != "0" && text != "1") || line.direction != "out") {
            return -EPERM;
        }
        line.value = text;
    }
    journal_.Record("gpio " + number + " " + file + " " + text);
    return static_cast<ssize_t>(length);
}

bool SimGpio::IsExported(const std::string& number) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return lines_.count(number) != 0;
}

std::string SimGpio::Direction(const std::string& number) const {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto entry = lines_.find(number);
    return entry == lines_.end() ? std::string() : entry->second.direction;
}

std::string SimGpio::Value(const std::string& number) const {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto entry = lines_.find(number);
    return entry == lines_.end() ? std::string() : entry->second.value;
}

void SimGpio::FailValueOf(const std::string& number, bool failing) {
    std::lock_guard<std::mutex> guard(mutex_);
    value_failures_[number] = failing;
}

}  // namespace QuorvaneSDK::Simulation
