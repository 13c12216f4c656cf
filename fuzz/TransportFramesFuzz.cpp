// Multipart messages as the transport's reception thread hands them on. The
// input's frames are split at each zero byte; four frames are a topic
// message, nine a service request and six a service response, as the three
// sockets expect them, and any other count is what the thread drops.

#include "Quorvane/transport/Node.h"
#include "Quorvane/transport/NodeOptions.h"
#include "Quorvane/transport/NodeShared.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Transport::v1;

// A node of partition "fuzz" with a raw and a typed subscriber and a text
// service, the handlers the frames can reach.
Node& FuzzNode() {
    static const std::unique_ptr<Node> node = [] {
        NodeOptions options;
        options.SetPartition("fuzz");
        auto made = std::make_unique<Node>(options);
        made->SubscribeRaw("/raw", [](const char*, std::uint32_t, const MessageInfo&) {});
        made->Subscribe("/typed", [](const IMsgInterface& message, const MessageInfo&) { message.ToString(); });
        made->Advertise<std::string, std::string>("/srv", [](const std::string& request, std::string& reply) {
            reply = request;
            return !request.empty();
        });
        return made;
    }();
    return *node;
}

std::vector<std::string> SplitFrames(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> frames(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            frames.emplace_back();
        } else {
            frames.back().push_back(static_cast<char>(data[i]));
        }
    }
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzNode();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    NodeShared& shared = *FuzzNode().Shared();
    const std::vector<std::string> frames = SplitFrames(data, size);
    switch (frames.size()) {
        case 4:
            shared.DeliverTopicMessage(frames[0], frames[2].data(), frames[2].size(), frames[3]);
            break;
        case 9: {
            std::vector<std::string> response;
            shared.AnswerSrvRequest(frames, response);
            break;
        }
        case 6:
            shared.DeliverSrvResponse(frames);
            break;
        default:
            break;
    }
    return 0;
}
