/*
 * Turns text files of the kernel and the system into figures and names. File text comes in through
 * ReadSystemFile, is split with Lines and Words, and a value is then picked by its key or its
 * position. Times arrive as clock ticks and pass through Seconds on the way out, so the functions
 * named after jiffies return whole seconds. Inside, a missing value travels as an empty optional
 * or list, which the outer functions turn into 0 or an empty string.
 */
#include "Quorvane/system/LinuxParser.h"

#include "Quorvane/system/ProcFiles.h"
#include "common/runtime/DevicePlatform.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace Quorvane::LinuxParser {
namespace {

using procfiles::Lines;
using procfiles::ReadSystemFile;
using procfiles::Words;

std::string ProcessFile(int pid, const std::string& file) {
    return kProcDirectory + std::to_string(pid) + file;
}

// Words of each line taken two at a time as key and value; the first match,
// or the last when every line is read.
std::optional<std::string> KeyValue(const std::string& text, const std::string& key, bool lastMatch) {
    // Pairs start at even positions, so "MemTotal: 1000 kB" gives the pair MemTotal: and 1000, and
    // the odd word kB is passed over. A key at an odd position is not found.
    std::optional<std::string> found;
    for (const std::string& line : Lines(text)) {
        const std::vector<std::string> words = Words(line);
        for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
            if (words[i] == key) {
                found = words[i + 1];
                if (!lastMatch) {
                    return found;
                }
            }
        }
    }
    return found;
}

// A value in kB read as a float, in units of 1000 kB.
std::optional<double> KiloValue(const std::string& text, const std::string& key) {
    const auto value = KeyValue(text, key, true);
    if (!value) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double number = std::strtod(value->c_str(), &end);
    // strtod leaves end at the start when it could read no number, and it also accepts words such
    // as "inf" and "nan"; these and negative figures count as missing.
    if (end == value->c_str() || !std::isfinite(number) || number < 0.0) {
        return std::nullopt;
    }
    return number * 0.001;
}

int ToInt(const std::optional<std::string>& text) {
    long long value = 0;
    if (!text || !procfiles::ParseSigned(*text, value) || value < INT_MIN || value > INT_MAX) {
        return 0;
    }
    return static_cast<int>(value);
}

long Seconds(unsigned long long ticks) {
    const long hz = ClockTicks();
    // ClockTicks never returns 0 or less, which keeps this division and the cast valid. The
    // remainder is dropped: at 100 ticks a second, 250 ticks give 2.
    const unsigned long long seconds = ticks / static_cast<unsigned long long>(hz);
    return seconds > static_cast<unsigned long long>(LONG_MAX) ? LONG_MAX : static_cast<long>(seconds);
}

// user, nice, system, idle, iowait, irq, softirq, steal of the aggregate line.
std::optional<std::vector<unsigned long long>> AggregateTimes() {
    for (const std::string& line : Lines(ReadSystemFile(kProcDirectory + kStatFilename))) {
        const std::vector<std::string> words = Words(line);
        // The whole word must match, so the lines of single processors, cpu0, cpu1 and so on, are
        // skipped.
        if (words.empty() || words[0] != "cpu") {
            continue;
        }
        // Columns that the line lacks keep their 0, so callers may index all eight without a
        // check.
        std::vector<unsigned long long> times(8, 0);
        for (std::size_t i = 0; i < times.size() && i + 1 < words.size(); ++i) {
            if (!procfiles::ParseUnsigned(words[i + 1], times[i])) {
                break;
            }
        }
        return times;
    }
    return std::nullopt;
}

// The words of a process's stat line after the command's last ')': the
// command name is the process's own choice and may hold blanks and ')'.
std::vector<std::string> StatFieldsAfterCommand(int pid) {
    const std::string stat = ReadSystemFile(ProcessFile(pid, kStatFilename));
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) {
        return {};
    }
    return Words(stat.substr(close + 1));
}

// Field n of proc(5)'s numbering (1 is the pid, 3 the state).
std::optional<unsigned long long> StatField(const std::vector<std::string>& afterCommand, std::size_t field) {
    unsigned long long value = 0;
    // Index 0 is field 3, so field 22 is at index 19. The test for a field below 3 comes first
    // because the unsigned subtraction would wrap.
    if (field < 3 || field - 3 >= afterCommand.size() ||
        !procfiles::ParseUnsigned(afterCommand[field - 3], value)) {
        return std::nullopt;
    }
    return value;
}

// Unlike Words, this keeps empty fields, so positions hold: "nopass::1000" gives nopass, an empty
// field and 1000.
std::vector<std::string> SplitKeepingEmpty(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = line.find(separator, start);
        fields.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) {
            return fields;
        }
        start = at + 1;
    }
}

}  // namespace

long ClockTicks() {
    const long hz = ::sysconf(_SC_CLK_TCK);
    return hz > 0 ? hz : 100;
}

std::string OperatingSystem() {
    for (std::string line : Lines(ReadSystemFile(kOSPath))) {
        // Blanks become underscores first, so that a quoted value stays one word when = and the
        // quotes turn into blanks: PRETTY_NAME="Test Linux" becomes the words PRETTY_NAME and
        // Test_Linux. The underscores are turned back after the match.
        std::replace(line.begin(), line.end(), ' ', '_');
        std::replace(line.begin(), line.end(), '=', ' ');
        std::replace(line.begin(), line.end(), '"', ' ');
        const std::vector<std::string> words = Words(line);
        for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
            if (words[i] == "PRETTY_NAME") {
                std::string value = words[i + 1];
                std::replace(value.begin(), value.end(), '_', ' ');
                return value;
            }
        }
    }
    return {};
}

std::string Kernel() {
    const std::vector<std::string> lines = Lines(ReadSystemFile(kProcDirectory + kVersionFilename));
    if (lines.empty()) {
        return {};
    }
    const std::vector<std::string> words = Words(lines[0]);
    return words.size() >= 3 ? words[2] : std::string();
}

std::vector<int> Pids() {
    std::vector<int> pids;
    DIR* folder = ::opendir(platform::DevicePlatform::SystemFilePath(kProcDirectory).c_str());
    if (folder == nullptr) {
        return pids;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        // Some file systems do not fill in d_type, so an unknown type is let through and the name
        // decides.
        if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN) {
            continue;
        }
        long long pid = 0;
        // The digit test bars a sign, which ParseSigned would accept; ParseSigned in turn rejects
        // an empty name.
        if (std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
            procfiles::ParseSigned(name, pid) && pid <= INT_MAX) {
            pids.push_back(static_cast<int>(pid));
        }
    }
    ::closedir(folder);
    return pids;
}

float MemoryUtilization() {
    const std::string text = ReadSystemFile(kProcDirectory + kMeminfoFilename);
    const auto total = KiloValue(text, "MemTotal:");
    const auto free = KiloValue(text, "MemFree:");
    // A total of 0 has no share to give.
    if (!total || !free || *total <= 0.0) {
        return 0.0f;
    }
    const auto totalMb = static_cast<float>(*total);
    const auto freeMb = static_cast<float>(*free);
    return (totalMb - freeMb) / totalMb;
}

long UpTime() {
    const std::vector<std::string> lines = Lines(ReadSystemFile(kProcDirectory + kUptimeFilename));
    if (lines.empty()) {
        return 0;
    }
    const std::vector<std::string> words = Words(lines[0]);
    if (words.empty()) {
        return 0;
    }
    unsigned long long seconds = 0;
    // "12345.67" gives 12345; without a point, find returns npos and the whole word is parsed.
    if (!procfiles::ParseUnsigned(words[0].substr(0, words[0].find('.')), seconds)) {
        return 0;
    }
    return seconds > static_cast<unsigned long long>(LONG_MAX) ? LONG_MAX : static_cast<long>(seconds);
}

long ActiveJiffies() {
    const auto times = AggregateTimes();
    if (!times) {
        return 0;
    }
    const auto& t = *times;
    // Ticks are added before the division, so fractions of a second in single columns still count
    // together.
    return Seconds(t[0] + t[1] + t[2] + t[5] + t[6] + t[7]);
}

long IdleJiffies() {
    const auto times = AggregateTimes();
    return times ? Seconds((*times)[3] + (*times)[4]) : 0;
}

long Jiffies() {
    const long active = ActiveJiffies();
    const long idle = IdleJiffies();
    // Both parts are at least 0, so LONG_MAX - idle cannot overflow, and a sum too large is capped
    // instead of wrapping.
    return active > LONG_MAX - idle ? LONG_MAX : active + idle;
}

long ActiveJiffies(int pid) {
    const std::vector<std::string> fields = StatFieldsAfterCommand(pid);
    unsigned long long ticks = 0;
    // Fields 14 to 17 are user and system time, then the same two for waited-for children. One
    // unreadable field makes the whole result 0, not a partial sum.
    for (std::size_t field = 14; field <= 17; ++field) {
        const auto value = StatField(fields, field);
        if (!value) {
            return 0;
        }
        ticks += *value;
    }
    return Seconds(ticks);
}

long UpTime(int pid) {
    // A process that is gone gives 0, the same as one started at boot.
    const auto start = StatField(StatFieldsAfterCommand(pid), 22);
    return start ? Seconds(*start) : 0;
}

std::vector<std::string> CpuUtilization() {
    std::vector<std::string> values;
    const std::vector<std::string> words = Words(ReadSystemFile(kProcDirectory + kStatFilename));
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == "cpu") {
            values.push_back(words[i + 1]);
        }
    }
    return values;
}

int TotalProcesses() {
    return ToInt(KeyValue(ReadSystemFile(kProcDirectory + kStatFilename), "processes", false));
}

int RunningProcesses() {
    return ToInt(KeyValue(ReadSystemFile(kProcDirectory + kStatFilename), "procs_running", false));
}

std::string Command(int pid) {
    const std::vector<std::string> lines = Lines(ReadSystemFile(ProcessFile(pid, kCmdlineFilename)));
    // The arguments are separated by NUL bytes, which stay in the string; only a line break would
    // end it.
    return lines.empty() ? std::string() : lines[0];
}

std::string Ram(int pid) {
    const auto size = KiloValue(ReadSystemFile(ProcessFile(pid, kStatusFilename)), "VmSize:");
    // The bound keeps the cast below within the range of the integer type. The fraction is cut off
    // there: 234567 kB gives "234".
    if (!size || *size >= 9.2e18) {
        return "0";
    }
    return std::to_string(static_cast<unsigned long long>(*size));
}

std::string Uid(int pid) {
    // The line lists the real, effective, saved and file system ids; the first, the real one, is
    // taken.
    return KeyValue(ReadSystemFile(ProcessFile(pid, kStatusFilename)), "Uid:", false).value_or("");
}

std::string User(int pid) {
    const std::string uid = Uid(pid);
    if (uid.empty()) {
        return {};
    }
    for (const std::string& line : Lines(ReadSystemFile(kPasswordPath))) {
        const std::vector<std::string> fields = SplitKeepingEmpty(line, ':');
        if (fields.size() >= 3 && fields[2] == uid) {
            return fields[0];
        }
    }
    return {};
}

}  // namespace Quorvane::LinuxParser
