#include "Quorvane/Tools/framework/ToolDefaultValueManager.h"

#include <mutex>

namespace Quorvane::tools {
namespace {

struct DefaultValueSource {
    std::mutex mutex;  // guards both fields
    std::string serial_number;
    std::string file_path;
};

DefaultValueSource& Source() {
    static DefaultValueSource source;
    return source;
}

}  // namespace

void ToolDefaultValueManager::InitDeviceSerNumAndFilePath(const std::string& serialNumber,
                                                          const std::string& filePath) {
    auto& source = Source();
    std::lock_guard<std::mutex> lock(source.mutex);
    source.serial_number = serialNumber;
    source.file_path = filePath;
}

std::string ToolDefaultValueManager::GetDeviceSerNum() {
    auto& source = Source();
    std::lock_guard<std::mutex> lock(source.mutex);
    return source.serial_number;
}

std::string ToolDefaultValueManager::GetFilePath() {
    auto& source = Source();
    std::lock_guard<std::mutex> lock(source.mutex);
    return source.file_path;
}

}  // namespace Quorvane::tools
