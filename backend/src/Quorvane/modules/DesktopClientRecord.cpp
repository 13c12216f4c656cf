/*
 * Keeps one process-wide node and address pair behind a single mutex, and hands out copies so that
 * no caller reads the strings unlocked.
 */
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

std::string& RecordedAddress() {
    static std::string address;
    return address;
}

}  // namespace

std::string DesktopClientRecord::Current() {
    std::lock_guard<std::mutex> lock(RecordMutex());
    return RecordedNode();
}

void DesktopClientRecord::Set(const std::string& node, const std::string& address) {
    std::lock_guard<std::mutex> lock(RecordMutex());
    RecordedNode() = node;
    // Clearing the node drops the address too, even if one was passed.
    RecordedAddress() = node.empty() ? std::string() : address;
}

std::string DesktopClientRecord::Address() {
    std::lock_guard<std::mutex> lock(RecordMutex());
    return RecordedAddress();
}

bool DesktopClientRecord::IsClient(const std::string& senderNode) {
    std::lock_guard<std::mutex> lock(RecordMutex());
    // Without the empty check, an unknown sender would match a cleared record.
    return !senderNode.empty() && senderNode == RecordedNode();
}

}  // namespace Quorvane
