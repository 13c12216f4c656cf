/*
 * Drives GPIO lines by writing short texts to sysfs files. DriveLine() takes the paths from
 * GenerateDirectionAndValueBy() and performs its writes through WriteText(), which opens and
 * closes the file each time, so no descriptor is kept between calls.
 */
#include "stripcam/Devices/SysfsGpio.h"

#include <fcntl.h>

#include <cstdio>

#include "stripcam/Devices/SystemInterface.h"

namespace QuorvaneSDK {
namespace {

// Open and write failures are kept apart because DriveLine() tolerates a failed write to the
// export file but not a failed open.
enum class WriteResult { kOpenFailed, kWriteFailed, kWritten };

WriteResult WriteText(const std::string& path, int flags, const std::string& text) {
    SystemInterface& system = System();
    const int fd = system.Open(path, flags);
    if (fd < 0) {
        return WriteResult::kOpenFailed;
    }
    const ssize_t written = system.Write(fd, text.data(), text.size());
    system.Close(fd);
    // A short write counts as failed, too.
    return written == static_cast<ssize_t>(text.size()) ? WriteResult::kWritten : WriteResult::kWriteFailed;
}

}  // namespace

std::pair<std::string, std::string> SysfsGpio::GenerateDirectionAndValueBy(const std::string& number) const {
    const std::string line = "/sys/class/gpio/gpio" + number;
    return {line + "/direction", line + "/value"};
}

bool SysfsGpio::DriveLine(const std::string& number, const std::string& direction_path,
                          const std::string& value_path, const std::string* value,
                          const LineMessages& messages) const {
    // The export comes first because it makes the kernel create the gpio<n> directory that holds
    // the two files used below.
    if (WriteText(export_path, O_WRONLY, number) == WriteResult::kOpenFailed) {
        puts(messages.export_failed);
        return false;
    }
    const WriteResult direction = WriteText(direction_path, O_WRONLY, direction_out);
    if (direction != WriteResult::kWritten) {
        puts(direction == WriteResult::kOpenFailed ? messages.direction_failed
                                                   : "error: gpio direction write failed.");
        return false;
    }
    if (value == nullptr) {
        return true;
    }
    // The value follows the direction, since sysfs refuses a value write on a line that is still
    // an input.
    const WriteResult written = WriteText(value_path, O_RDWR, *value);
    if (written != WriteResult::kWritten) {
        puts(written == WriteResult::kOpenFailed ? messages.value_failed : "error: gpio value write failed.");
        return false;
    }
    return true;
}

}  // namespace QuorvaneSDK
