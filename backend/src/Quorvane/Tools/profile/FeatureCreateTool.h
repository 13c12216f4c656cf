#pragma once

#include "Quorvane/Tools/framework/FeatureProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/FeatureCreationGeometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::parameter {
class GroupParameter;
}

namespace Quorvane::tools {

// Feature Create: builds a point, a line and a circle (and a line typed in
// as an equation) from the features of other tools in one of eight modes,
// and publishes the result point with its direction angles as outputs. It
// measures nothing on the profile. Used on the thread that runs the job.
class FeatureCreateTool : public FeatureProfileTool {
public:
    static constexpr ToolType kToolType = 31;

    static constexpr std::uint32_t g_first_feature_ref_input_param_index_ = 100;
    static constexpr std::uint32_t g_second_feature_ref_input_param_index_ = 101;
    static constexpr std::uint32_t g_third_feature_ref_input_param_index_ = 102;
    static constexpr std::uint32_t kTypeInputIndex = 1;
    static constexpr std::uint32_t kIntersectionDirectionInputIndex = 103;
    static constexpr std::uint32_t kAutoLineInputIndex = 200;

    // Indexes of the tool's own features.
    enum OwnFeature : std::uint32_t { PointFeatureIndex = 0, LineFeatureIndex = 1, CircleFeatureIndex = 2, AutoLineIndex = 3 };

    FeatureCreateTool(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    bool UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;

    std::uint8_t GetCreationMode() const { return creation_mode_; }
    // The display copy of the last frame: X, Y, Z; the three angles; the radius.
    const std::array<double, 3>& GetResultPoint() const { return result_point_; }
    const std::array<double, 3>& GetResultAngles() const { return result_angles_; }
    double GetCircleRadius() const { return circle_radius_; }

private:
    // What one reference slot is bound to; empty handles when nothing is.
    struct ReferenceSlot {
        enum Kind : std::uint8_t { None, Point, Line, Circle };
        Kind kind = None;
        BoolValueHandle has_slope;
        std::array<DoubleValueHandle, 3> values;
        void Clear() { *this = ReferenceSlot{}; }
    };
    // A view of one of the tool's own features, bound while it is active.
    struct FeatureView {
        BoolValueHandle has_slope;
        std::array<DoubleValueHandle, 3> values;
        std::string run_time_guid;
        bool bound = false;
    };
    struct OutputView {
        DoubleValueHandle value;
        bool enabled = false;
        bool pin = false;
        std::string run_time_guid;
    };

    void AddTypeInput();
    void AddOutputs();
    void AddOwnFeatures();
    void RebuildSlots(bool modeChanged);
    void RebuildSlot(std::uint32_t slot, std::uint32_t inputIndex, bool modeChanged, ReferenceSlot::Kind kind);
    void ReadIntersectionDirection();
    void ReadAutoLine();
    void BindViews();
    void NameReferenceLists();
    void MaintainAutoLineChildren();
    std::shared_ptr<parameter::GroupParameter> AutoLineGroup() const;

    feature_creation::References ReadReferences() const;
    feature_creation::MeasuringRange ReadMeasuringRange() const;
    void WriteOutcome(const feature_creation::Outcome& outcome);
    void WriteFailure();
    void WriteLineView(FeatureView& view, const feature_creation::Line& line);

    // Display, in FeatureCreateToolDisplay.cpp.
    void AddOutputDrawings(primitive::PrimitiveBatch& batch, bool pinned) const;
    void AddValueLabels(primitive::PrimitiveBatch& batch, bool pinned) const;
    void AddFeatureDrawings(primitive::PrimitiveBatch& batch) const;
    void AddAutoLineDrawing(primitive::PrimitiveBatch& batch) const;

    // Beyond every mode: what a "Type" key of no mode measures with.
    static constexpr std::uint8_t kNoCreationMode = 255;
    std::uint8_t creation_mode_ = feature_creation::LineFromTwoPoints;
    // The "Type" key as read, whatever mode it names.
    std::int32_t creation_key_ = feature_creation::LineFromTwoPoints;
    std::uint8_t intersection_direction_ = feature_creation::Upper;
    std::array<OutputView, feature_creation::OutputCount> outputs_;
    std::array<ReferenceSlot, 3> slots_;
    // The choice list each slot was declared with; a list read again from
    // JSON is a new object and needs the slot declared again.
    std::array<std::weak_ptr<parameter::StringListOneActiveValueParameter>, 3> slot_lists_;
    std::array<FeatureView, 4> features_;
    bool auto_line_enabled_ = false;
    double auto_line_a_ = 1.0;
    double auto_line_b_ = 1.0;
    double auto_line_c_ = 1.0;
    std::array<double, 3> result_point_{feature_creation::kNotANumber, feature_creation::kNotANumber,
                                        feature_creation::kNotANumber};
    std::array<double, 3> result_angles_{feature_creation::kNotANumber, feature_creation::kNotANumber,
                                         feature_creation::kNotANumber};
    double circle_radius_ = feature_creation::kNotANumber;
};

}  // namespace Quorvane::tools
