#include "Quorvane/command/CoreFrameAccess.h"

#include <mutex>

namespace Quorvane::command {
namespace {

// Guards the three slots below.
std::mutex& SlotMutex() {
    static std::mutex mutex;
    return mutex;
}

struct Slots {
    std::shared_ptr<const CoreFrameState> core_frame;
    std::shared_ptr<const ImageFrame> reconstruction_image;
    std::string active_tool;
};

Slots& TheSlots() {
    static Slots slots;
    return slots;
}

}  // namespace

void CoreFrameAccess::PublishCoreFrame(std::shared_ptr<const CoreFrameState> state) {
    std::lock_guard<std::mutex> lock(SlotMutex());
    TheSlots().core_frame = std::move(state);
}

std::shared_ptr<const CoreFrameState> CoreFrameAccess::CoreFrame() {
    std::lock_guard<std::mutex> lock(SlotMutex());
    return TheSlots().core_frame;
}

void CoreFrameAccess::PublishReconstructionImage(std::shared_ptr<const ImageFrame> image) {
    std::lock_guard<std::mutex> lock(SlotMutex());
    TheSlots().reconstruction_image = std::move(image);
}

std::shared_ptr<const ImageFrame> CoreFrameAccess::ReconstructionImage() {
    std::lock_guard<std::mutex> lock(SlotMutex());
    return TheSlots().reconstruction_image;
}

void CoreFrameAccess::Clear() {
    std::lock_guard<std::mutex> lock(SlotMutex());
    TheSlots() = Slots();
}

void ActiveToolRunTimeGuid::Set(const std::string& runTimeGuid) {
    std::lock_guard<std::mutex> lock(SlotMutex());
    TheSlots().active_tool = runTimeGuid;
}

std::string ActiveToolRunTimeGuid::Get() {
    std::lock_guard<std::mutex> lock(SlotMutex());
    return TheSlots().active_tool;
}

}  // namespace Quorvane::command
