#include "Quorvane/modules/DesktopClientRecord.h"

#include <mutex>

namespace Quorvane {
namespace {

std::mutex& RecordMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& RecordedNode() {
    static std::string node;
    return node;
}

}  // namespace

std::string DesktopClientRecord::Current() {
    std::lock_guard<std::mutex> lock(RecordMutex());
    return RecordedNode();
}

void DesktopClientRecord::Set(const std::string& node) {
    std::lock_guard<std::mutex> lock(RecordMutex());
    RecordedNode() = node;
}

bool DesktopClientRecord::IsClient(const std::string& senderNode) {
    std::lock_guard<std::mutex> lock(RecordMutex());
    return !senderNode.empty() && senderNode == RecordedNode();
}

}  // namespace Quorvane
