#pragma once

// Poco's datagram handler with the announcement cache; included by the
// discovery's and the controller's .cpp files only.

#include "accelerator/service/DeviceIdentityInfoModel.h"

#include <Poco/ExpireCache.h>
#include <Poco/Mutex.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/UDPHandler.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace Quorvane::ALogic {

// The longest announcement an accelerator service sends.
constexpr std::size_t kMaxAnnouncementBytes = 1467;
// Room for the library's block header, the longest announcement, the
// terminator the reader appends, and one byte more: the system truncates a
// longer datagram silently, and it shows as one byte too long.
constexpr std::size_t kAnnouncementBlockSize = sizeof(Poco::Net::UDPMsgSizeT) + sizeof(poco_socklen_t) +
                                               Poco::Net::SocketAddress::MAX_ADDRESS_LENGTH +
                                               kMaxAnnouncementBytes + 2;

using AnnouncementHandlerBase = Poco::Net::UDPHandlerImpl<kAnnouncementBlockSize>;

// Turns each announcement into a model and keeps it under the accelerator's
// host name until no announcement came for the expiry period.
class ABroadcastHandler : public AnnouncementHandlerBase {
public:
    using Cache = Poco::ExpireCache<std::string, Accelerator::DeviceIdentityInfoModel, Poco::FastMutex,
                                    Poco::FastMutex>;

    explicit ABroadcastHandler(std::chrono::milliseconds expiry = std::chrono::milliseconds(6000));
    ~ABroadcastHandler() override;

    void processData(char* block) override;

    // Drops the expired identities, then copies the others in ascending
    // host-name order.
    std::vector<Accelerator::DeviceIdentityInfoModel> ReadOut();

    // One datagram's payload as the handler thread takes it.
    void ProcessAnnouncement(const char* payload, std::size_t size);

private:
    const int expiry_period_;
    Cache cache_;
};

}  // namespace Quorvane::ALogic
