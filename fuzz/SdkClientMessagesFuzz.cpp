// What a client SDK reads from a sensor: data messages (profiles, images,
// point clouds with every post-processing option, tool blocks), notify
// bodies and sensor announcements. Whatever they hold, a delivered frame must
// be whole: images as large as their size says, mesh indices inside the
// mesh's vertices, one intensity byte per profile point.

#include "SdkDataClient.h"
#include "SdkNotifyClient.h"
#include "UdpBroadCast/AnnouncedSensorList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct CheckingCallback : velnor::IFrameCallbackInterface {
    void tools_block_data_notify(std::shared_ptr<velnor::ToolsBlockDataList>) override {}
    void image_notify(std::shared_ptr<velnor::FrameImage> image) override {
        if (image->image_data.size() !=
            static_cast<std::size_t>(image->width) * image->height * image->channels) {
            std::abort();
        }
    }
    void point_cloud_notify(std::shared_ptr<velnor::FramePointCloud> cloud) override {
        for (const auto& triangle : cloud->triangles) {
            for (std::int32_t index : {triangle.a, triangle.b, triangle.c}) {
                if (index < 0 || static_cast<std::size_t>(index) >= cloud->mesh_vertices.size()) {
                    std::abort();
                }
            }
        }
    }
    void profile_notify(std::shared_ptr<velnor::FrameProfile> profile) override {
        for (const auto* group : {&profile->top_profiles, &profile->bottom_profiles}) {
            for (const auto& line : *group) {
                if (line.has_intensity && line.intensity.size() != line.points.size()) {
                    std::abort();
                }
            }
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::uint8_t choice = data[0];
    const std::uint8_t options = data[1];
    const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    switch (choice % 3) {
        case 0: {
            CheckingCallback callback;
            velnor::SdkDataClient::DeliverMessage(rest.data(), rest.size(), callback, options);
            break;
        }
        case 1:
            velnor::DecodeControlResult(rest, "2.6.0.1");
            break;
        default: {
            velnor::AnnouncedSensorList list("2.6.0.1");
            const auto now = velnor::AnnouncedSensorList::Clock::now();
            list.Accept(rest, now);
            list.RemoveStale(now);
            break;
        }
    }
    return 0;
}
