#pragma once

#include "Quorvane/command/Command.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Sends the desktop program every frame of the in-memory profile recording,
// one JSON message per frame, 30 ms apart, from the core hook: the core
// module does no other frame work until the export has ended, so the
// recording does not change while it is sent.
namespace Quorvane::command {

class ExportRecordProfileCmd : public VekCommand {
public:
    struct ProfileDataInfo {
        std::vector<double> z_values;
        std::vector<double> x_values;
        double step = 0.0;
        double start = 0.0;
        bool uniform_sampling = true;
    };
    // Hands one message's text on; by default to the hub, as a JSON
    // publication for the desktop program.
    using Publisher = std::function<void(std::shared_ptr<std::string> text)>;
    static constexpr std::chrono::milliseconds kPause{30};

    explicit ExportRecordProfileCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    void VekInLogicMoule() override {}
    // Exports the current profile recording; nothing for another kind of
    // recording, an empty one or none.
    void VekInCoreModulePost() override;

    static void SetPublisher(Publisher publisher);
    // From another thread, when the backend stops: an export under way ends
    // after its current message, so the core worker can stop in order.
    static void CancelExports();

    std::vector<std::shared_ptr<ProfileDataInfo>> export_profiles;
    std::uint32_t cur_index = 0;
    std::uint32_t total_size = 0;
};

}  // namespace Quorvane::command
