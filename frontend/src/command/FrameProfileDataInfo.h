#pragma once

#include <QMetaType>
#include <QObject>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::command {

// One decoded profile frame, shared by every view that shows it; not changed
// once a signal has carried it.
class FrameProfileDataInfo : public QObject {
    Q_OBJECT

public:
    // One profile; x and z have one entry per point, 1e9 marking an invalid point.
    struct ProfileDataInfo {
        std::vector<float> z_values;
        std::vector<float> x_values;
        std::vector<std::uint64_t> color_flags;
        std::vector<std::pair<std::int32_t, std::int32_t>> color_exposure_map;
        float step = 0;
        float start = 0;
        bool uniform_sampling = true;
    };
    using ProfilePtr = std::shared_ptr<ProfileDataInfo>;

    struct SourceProfile {
        ProfilePtr profile;
        std::uint64_t column_index = 0;
        std::uint64_t row_index = 0;
        std::string show_name;
    };

    struct ProfileGroup {
        std::vector<ProfilePtr> profiles;
        std::string show_name;
    };

    explicit FrameProfileDataInfo(QObject* parent = nullptr);
    ~FrameProfileDataInfo() override;

    std::vector<SourceProfile> src_profiles;
    ProfileGroup top_profile;
    ProfileGroup bottom_profile;
    std::vector<ProfilePtr> cur_tool_data_source;
};

}  // namespace Quorvane::command

Q_DECLARE_METATYPE(std::shared_ptr<Quorvane::command::FrameProfileDataInfo>)
