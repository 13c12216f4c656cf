#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

#include <memory>
#include <string>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::tools {

// Profile feature point filter tool: a copy of its input profile in which
// the pieces between gaps that are short, sparse or straight within the
// step are blanked, offered to the job's other profile tools as a data
// source ("/Filter"). Measures nothing. Used on the thread that runs the job.
class FeaturePointFilterTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 12;
    static constexpr std::uint32_t kStepInput = 1;
    static constexpr std::uint32_t kSharedProfileInput = 101;
    static constexpr const char* kRequestText = "Filter";

    FeaturePointFilterTool(const std::string& typeGuid, const std::string& runTimeGuid);
    ~FeaturePointFilterTool() override;

    void InitTool() override;
    void CacheParamers() override;
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void UpdateToolsConfluence() override;

    // The filter: output := input with the flat, short or sparse pieces
    // between gaps set to the missing mark. The input is not changed.
    static void gap_data(const scan::ProfileData& input, double step, scan::ProfileData& output);

    bool HasOutput() const { return has_output_; }
    const scan::ProfileData& OutputProfile() const { return *output_; }
    float Step() const { return step_; }

private:
    float step_ = 1.0F;
    bool has_output_ = false;
    // One object for the tool's whole life: consumers get its address.
    std::shared_ptr<scan::ProfileData> output_;
};

}  // namespace Quorvane::tools
