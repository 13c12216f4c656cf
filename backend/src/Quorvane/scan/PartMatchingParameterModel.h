#pragma once

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/PointCloudModelResult.h"
#include "Quorvane/scan/ScanParameterModel.h"

#include <array>
#include <memory>
#include <string>
#include <utility>

namespace Quorvane::parameter {
class FloatValueParameter;
}

namespace Quorvane::scan {

// Part matching of a job and its last result: 0 on/off, 1 the algorithm (0
// bounding box, 1 ellipse), 2 and 3 the groups of the two algorithms, each
// with the Z angle, the asymmetry detection and the short and long side
// (value = last accepted side, range = acceptance limits, valid = result
// valid, qualified = strictly within the limits).
class PartMatchingParameterModel : public ScanParameterModel {
public:
    using ResultParameters = std::pair<std::shared_ptr<parameter::FloatValueParameter>,
                                       std::shared_ptr<parameter::FloatValueParameter>>;

    explicit PartMatchingParameterModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override;
    bool NeedReRunFrameVek() const override { return true; }

    // Stores the matcher's result for the algorithm in use: both sides
    // within their limits make the result valid with the new sides;
    // otherwise the result turns invalid and the sides stay.
    void UpdateModelResultToSetting();
    // The short and the long side parameters of a group, the tree's own
    // objects; an element is empty when the tree holds another class there.
    ResultParameters GetBoundingBoxResultParam() const;
    ResultParameters GetEllipseResultParam() const;

    const std::string& GetBoundingBoxGroupGuid() const { return BoundingBoxGroupGuid_; }
    const std::string& GetEllipseGroupGuid() const { return EllipseGroupGuid_; }
    const std::array<std::string, 4>& GetResultParameterGuids() const { return ResultParameterGuids_; }

    // Written by the profile pre-processing on its thread while part matching
    // runs, read by the model-matching command; both are serialised by the
    // job's owner.
    PointCloudModelResult ModelResult_;

private:
    void RefreshGuids();
    ResultParameters ResultParam(std::uint32_t group) const;

    const setting::PartMatchingSetting Matching_;
    std::string BoundingBoxGroupGuid_;
    std::string EllipseGroupGuid_;
    std::array<std::string, 4> ResultParameterGuids_;
};

}  // namespace Quorvane::scan
