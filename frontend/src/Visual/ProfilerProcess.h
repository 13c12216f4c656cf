#pragma once

// The profile plot of the 2-D page: one frame's profiles by source, the
// combined top and bottom profiles and the active tool's input, points of
// multi-exposure profiles coloured by exposure with their legend, the
// measurement area's outline, the tool's primitives and rectangles, the ROI
// rectangle while ROI editing is on, and a read-out of the point under the mouse.

#include "Visual/ProcessInterface.h"

#include <QVector>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::command {
class FrameProfileDataInfo;
}
namespace Quorvane::primitive {
class Primitive;
class PrimitiveObject;
}  // namespace Quorvane::primitive

namespace Quorvane::visual {

struct ProfileAnchor;

class ProfilerProcess : public ProcessInterface {
public:
    class FrameProfileShowDataInfo {
    public:
        struct ExposureGroup {
            std::string name;
            std::vector<std::pair<float, float>> points;  // (x, z)
        };
        struct ProfileDataInfo {
            std::vector<float> z_values;
            std::vector<float> x_values;
            std::vector<std::pair<std::int32_t, std::int32_t>> exposure_map;
            std::array<ExposureGroup, 5> exposure_groups;
            bool has_colour_flags = false;
            float step = 0.0f;
            float start = 0.0f;
            bool uniform_sampling = true;
        };
        using ProfilePtr = std::shared_ptr<ProfileDataInfo>;
        struct SourceEntry {
            ProfilePtr profile;
            std::uint64_t column_index = 0;
            std::uint64_t row_index = 0;
            std::string show_name;
        };

        std::vector<SourceEntry> source_profiles;
        std::vector<ProfilePtr> top_profiles;
        std::string top_show_name;
        std::vector<ProfilePtr> bottom_profiles;
        std::string bottom_show_name;
        std::vector<ProfilePtr> tool_data_source;
    };

    // The measurement area shared by every profile plot: corners 0, 1, 3, 2
    // of the area model (a closed outline) as (x, z).
    struct MeasurementAreaRecord {
        std::array<std::pair<double, double>, 4> points{};
        bool aligned = false;
        bool valid = false;
    };
    struct AreaQuery {
        bool aligned = false;
        bool valid = false;
        std::array<std::pair<float, float>, 4> corners{};  // the model's corners 0 to 3
    };

    void Draw(int width, int height) override;
    void Reset() override { apply_limits_ = true; }
    void Init() override {}

    void UpdateProfileData(std::shared_ptr<command::FrameProfileDataInfo> frame);
    void UpdateToolPrimitivs(primitive::PrimitiveObject primitiveObject);
    void ClearProfileData();
    void ClearToolPrimitives();
    void ShowROIPrimitives(bool show);
    void UpdateROIPrimitives();
    void SetShowToolPrimitives(bool show) { show_tool_primitives_ = show; }

    const std::shared_ptr<FrameProfileShowDataInfo>& GetShowData() const { return show_data_; }
    const std::shared_ptr<command::FrameProfileDataInfo>& GetFrameData() const { return frame_data_; }
    const QVector<std::shared_ptr<primitive::Primitive>>& GetToolPrimitives() const {
        return tool_primitives_;
    }
    bool IsShowROIPrimitives() const { return show_roi_primitives_; }
    // Changes whenever the frame or the tool primitives drawn change: a
    // frame or primitives equal to those shown (a batch sends them again
    // while the sensor stands still) leave it as it was.
    std::pair<std::uint64_t, std::uint64_t> GetContentVersion() const {
        return {frame_version_, primitives_version_};
    }
    // The plot limits the next draw asks for: x min, x max, z min, z max.
    std::array<float, 4> GetLimits() const { return {x_minimum_, x_maximum_, z_minimum_, z_maximum_}; }

    static AreaQuery GetMeasurementArea(bool showRoi);
    static const MeasurementAreaRecord& GetMeasurementAreaRecord();

    // The read-out: of each profile, the point a bisection over x meets within
    // 0.01 mm of mx; among those the lowest at or above mz (first visited on a tie).
    static std::optional<std::pair<float, float>> FindReadOut(const FrameProfileShowDataInfo& data, double mx,
                                                              double mz);
    static constexpr double kReadOutReach = 0.01;
    // "[text after the first hyphen]", or the name itself.
    static std::string LegendHeader(const std::string& name);

    // Draws and edits the active tool's interactive rectangles in the plot;
    // the primitive manipulator installs it (empty: none drawn).
    static void SetProfileRectsStep(std::function<void(const ProfileAnchor&)> step);

private:
    void DrawProfiles(std::map<std::string, std::vector<std::pair<std::int32_t, std::int32_t>>>& legend);
    void DrawReadOut();
    void DrawMeasurementArea();
    void DrawExposureLegend(
        const std::map<std::string, std::vector<std::pair<std::int32_t, std::int32_t>>>& legend);

    std::shared_ptr<command::FrameProfileDataInfo> frame_data_;
    std::shared_ptr<FrameProfileShowDataInfo> show_data_;
    bool apply_limits_ = false;
    QVector<std::shared_ptr<primitive::Primitive>> tool_primitives_;
    float z_maximum_ = 20.0f;
    float z_minimum_ = -20.0f;
    float x_maximum_ = 20.0f;
    float x_minimum_ = -20.0f;
    bool area_valid_ = false;
    bool show_tool_primitives_ = true;
    bool show_roi_primitives_ = false;
    std::uint64_t versions_ = 0;
    std::uint64_t frame_version_ = 0;
    std::uint64_t primitives_version_ = 0;
    // The primitives a frame's clearing took away, until the frame's own arrive.
    QVector<std::shared_ptr<primitive::Primitive>> cleared_primitives_;
    std::uint64_t version_before_clear_ = 0;
    std::uint64_t version_of_clear_ = 0;
};

}  // namespace Quorvane::visual
