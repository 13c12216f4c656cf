#include "accelerator/logic/ABroadcastHandler.h"

#include <cstring>
#include <thread>

namespace Quorvane::ALogic {

ABroadcastHandler::ABroadcastHandler(std::chrono::milliseconds expiry)
    : AnnouncementHandlerBase(1000, nullptr),
      expiry_period_(static_cast<int>(expiry.count())),
      cache_(expiry_period_) {}

ABroadcastHandler::~ABroadcastHandler() {
    // The base's thread calls processData; it must end before the cache goes.
    stop();
    while (!done()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ABroadcastHandler::processData(char* block) {
    const int size = payloadSize(block);
    if (size > 0) {
        ProcessAnnouncement(payload(block), static_cast<std::size_t>(size));
    }
}

void ABroadcastHandler::ProcessAnnouncement(const char* payload, std::size_t size) {
    if (size > kMaxAnnouncementBytes) {
        return;
    }
    // A NUL inside the payload ends the text.
    const std::string text(payload, ::strnlen(payload, size));
    Accelerator::DeviceIdentityInfoModel model;
    if (!model.Json2Model(text)) {
        return;
    }
    cache_.add(model.host_name, model);
}

std::vector<Accelerator::DeviceIdentityInfoModel> ABroadcastHandler::ReadOut() {
    std::vector<Accelerator::DeviceIdentityInfoModel> models;
    cache_.forceReplace();
    cache_.forEach([&models](const std::string&, const Accelerator::DeviceIdentityInfoModel& model) {
        models.push_back(model);
    });
    return models;
}

}  // namespace Quorvane::ALogic
