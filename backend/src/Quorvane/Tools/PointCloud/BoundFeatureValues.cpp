/*
 * Connects tools to the value records of features and outputs. The Bound classes take handles from
 * a feature in Bind and look the records up again at every read, so they see current values and
 * notice when a record is gone. ResultValues is the writing side: it creates outputs, finds their
 * parameters and sets value and state together. In a record, element 0 points to the state (0 is
 * good), element 1 is the number and element 2 points to the decision.
 */
#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"

#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/Tools/framework/ToolFeatureShareManager.h"
#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <cmath>
#include <limits>

namespace Quorvane::tools {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A good, finite value of a bound record.
std::optional<double> GoodValue(const DoubleValueHandle& handle) {
    const auto* record = handle.Get();
    if (record == nullptr || *std::get<0>(*record) != 0 || !std::isfinite(std::get<1>(*record))) {
        return std::nullopt;
    }
    return std::get<1>(*record);
}

// The state is ignored here: a finite number marked with state 1 still passes, while an
// invalidated one fails through its NaN.
std::optional<double> FiniteValue(const DoubleValueHandle& handle) {
    const auto* record = handle.Get();
    if (record == nullptr || !std::isfinite(std::get<1>(*record))) {
        return std::nullopt;
    }
    return std::get<1>(*record);
}

// Looks at states only, so a NaN with state 0 counts as good. IsGood can therefore be true while a
// read still returns nothing.
bool AllGood(const std::array<DoubleValueHandle, 3>& values) {
    for (const auto& value : values) {
        const auto* record = value.Get();
        if (record == nullptr || *std::get<0>(*record) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The share list maps a feature's run-time GUID to an entry that starts with its publisher's GUID.
// That publisher must also be known to the default job; otherwise the result is empty, and IsGone
// then answers false for it.
std::string FeatureOwner::Of(const Feature* feature) {
    if (feature == nullptr || !ToolFeatureShareManager::IsStartedUp()) {
        return {};
    }
    const auto& shared = ToolFeatureShareManager::Instance().GetSharedFeatures();
    const auto found = shared.find(feature->GetRunTimeGuid());
    if (found == shared.end() || !ToolJobAccess::GetDefaultJobTool(std::get<0>(found->second))) {
        return {};
    }
    return std::get<0>(found->second);
}

// An empty owner means that none was known at binding time, which is not the same as a removed
// tool, so it never counts as gone.
bool FeatureOwner::IsGone(const std::string& owner) {
    return !owner.empty() && !ToolJobAccess::GetDefaultJobTool(owner);
}

void BoundPlane::Bind(const Feature* feature) {
    // Clearing first means that null or a feature of another kind ends up unbound instead of
    // keeping the former plane's handles.
    values_ = {};
    if (const auto* plane = dynamic_cast<const PlaneFeature*>(feature)) {
        values_ = {plane->GetXAngleValue(), plane->GetYAngleValue(), plane->GetZOffsetValue()};
    }
}

bool BoundPlane::IsBound() const {
    return values_[0].IsBound() && values_[1].IsBound() && values_[2].IsBound();
}

bool BoundPlane::IsGood() const {
    return AllGood(values_);
}

std::optional<BoundPlane::Reading> BoundPlane::Read() const {
    return ReadAs(true);
}

std::optional<BoundPlane::Reading> BoundPlane::ReadStored() const {
    return ReadAs(false);
}

// Both modes store the rounded values in the reading; the flag decides which numbers the normal
// and distance are built from. A stored distance of 0.1 gives about 0.1000000015 in single mode
// and 0.1 otherwise. States are not consulted, so callers that care ask IsGood as well.
std::optional<BoundPlane::Reading> BoundPlane::ReadAs(bool single) const {
    Reading reading;
    std::array<double, 3> used{};
    for (std::size_t index = 0; index < values_.size(); ++index) {
        const auto* record = values_[index].Get();
        if (record == nullptr) {
            return std::nullopt;
        }
        const double value = std::get<1>(*record);
        reading.values[index] = static_cast<float>(value);
        used[index] = single ? static_cast<double>(reading.values[index]) : value;
    }
    reading.distance = used[2];
    // The helper judges the angles only, so the distance needs its own check for NaN and infinity.
    if (!PlaneGeometry::Normal(used[0], used[1], reading.normal) || !std::isfinite(reading.distance)) {
        return std::nullopt;
    }
    reading.length = PlaneGeometry::Length(reading.normal);
    return reading;
}

// Passes the numbers on unchecked: after an invalidation the angles hold NaN, and only a missing
// record gives no result.
std::optional<PlaneGeometry::Angles> BoundPlane::ReadAngles() const {
    std::array<double, 3> values{};
    for (std::size_t index = 0; index < values_.size(); ++index) {
        const auto* record = values_[index].Get();
        if (record == nullptr) {
            return std::nullopt;
        }
        values[index] = std::get<1>(*record);
    }
    return PlaneGeometry::Angles{values[0], values[1], values[2]};
}

void BoundPoint3D::Bind(const Feature* feature) {
    values_ = {};
    if (const auto* point = dynamic_cast<const Point3DFeature*>(feature)) {
        values_ = {point->GetPointXValue(), point->GetPointYValue(), point->GetPointZValue()};
    }
}

bool BoundPoint3D::IsBound() const {
    return values_[0].IsBound() && values_[1].IsBound() && values_[2].IsBound();
}

bool BoundPoint3D::IsGood() const {
    return AllGood(values_);
}

// All or nothing: one coordinate that is missing or not finite discards the other two.
std::optional<std::array<double, 3>> BoundPoint3D::Read() const {
    std::array<double, 3> point{};
    for (std::size_t index = 0; index < values_.size(); ++index) {
        const auto value = FiniteValue(values_[index]);
        if (!value) {
            return std::nullopt;
        }
        point[index] = *value;
    }
    return point;
}

// Leaves z out on purpose of the check: a point stored as (5, 5, NaN), as for a spot without
// height, yields (5, 5) here and nothing from Read.
std::optional<std::array<double, 2>> BoundPoint3D::ReadXY() const {
    const auto x = FiniteValue(values_[0]);
    const auto y = FiniteValue(values_[1]);
    if (!x || !y) {
        return std::nullopt;
    }
    return std::array<double, 2>{*x, *y};
}

void BoundLine::Bind(const Feature* feature) {
    exists_ = {};
    k_ = {};
    b_ = {};
    if (const auto* line = dynamic_cast<const LineFeature*>(feature)) {
        exists_ = line->GetIsExistK();
        k_ = line->GetLineKValue();
        b_ = line->GetLineBValue();
    }
}

// Asks for k even when the line has no slope, so it tests the binding and not whether Read will
// succeed.
bool BoundLine::IsBound() const {
    return exists_.IsBound() && k_.IsBound() && b_.IsBound();
}

// b is needed by both kinds of line and is checked first; k is read only when a slope exists. With
// no slope and b = 20 the result is the line x = 20, whatever state k is in.
std::optional<XYLine> BoundLine::Read() const {
    const bool* exists = exists_.Get();
    const auto b = GoodValue(b_);
    if (exists == nullptr || !b) {
        return std::nullopt;
    }
    if (!*exists) {
        return XYLine::ParallelToY(*b);
    }
    const auto k = GoodValue(k_);
    if (!k) {
        return std::nullopt;
    }
    return XYLine::Sloped(*k, *b);
}

std::shared_ptr<parameter::StringListOneActiveValueParameter> FeatureChoice::List(const Tool& tool,
                                                                                  std::uint32_t input) {
    return ToolReferenceChoice::TypedAs<parameter::StringListOneActiveValueParameter>(
        ToolReferenceChoice::At(tool.GetInputParameters(), input));
}

std::shared_ptr<parameter::DoubleValueParameter> ResultValues::AddOutput(Tool& tool, std::uint32_t key,
                                                                         const std::string& name,
                                                                         bool active) {
    // Assigning through the index replaces a group that already has this key. The value is then
    // fetched back through OutputValue, so it is null if the group holds no double value.
    tool.GetOutputParameters()[key] = ParameterUtility::MakeOutputParameter(name);
    auto value = OutputValue(tool, key);
    if (value) {
        value->SetActive(active);
        value->SetValid(0);
    }
    return value;
}

// An unknown key gives null, which the pointer versions of Write, Invalidate and NotValid quietly
// skip, so callers can store the result without a check.
std::shared_ptr<parameter::DoubleValueParameter> ResultValues::OutputValue(const Tool& tool,
                                                                           std::uint32_t key) {
    const auto found = tool.GetOutputParameters().find(key);
    if (found == tool.GetOutputParameters().end()) {
        return nullptr;
    }
    return ToolReferenceChoice::TypedAs<parameter::DoubleValueParameter>(
        ParameterUtility::GetOutputValueParameter(found->second));
}

std::vector<DoubleValueHandle> ResultValues::ActiveFeatureValues(const Tool& tool, std::uint32_t index,
                                                                 std::uint32_t count) {
    // The list has the requested length in every case, so callers may index it without asking
    // whether the feature exists or is active.
    std::vector<DoubleValueHandle> handles(count);
    const auto found = tool.GetOutputFeatures().find(index);
    if (found == tool.GetOutputFeatures().end() || !found->second || !found->second->IsActive()) {
        return handles;
    }
    for (std::uint32_t slot = 0; slot < count; ++slot) {
        handles[slot] = DoubleValueHandle(ToolReferenceChoice::TypedAs<parameter::DoubleValueParameter>(
            found->second->GetSpecialParmeterByIndex(slot)));
    }
    return handles;
}

// Keeps number and state in step: state 0 goes only with a finite value. The decision element is
// left alone.
void ResultValues::Write(DoubleValueRecord& record, double value) {
    if (!std::isfinite(value)) {
        Invalidate(record);
        return;
    }
    std::get<1>(record) = value;
    *std::get<0>(record) = 0;
}

void ResultValues::Write(parameter::DoubleValueParameter* parameter, double value) {
    if (parameter != nullptr) {
        Write(DoubleRecordOf(*parameter), value);
    }
}

// An unbound handle, or one whose feature has gone, makes this a no-op.
void ResultValues::Write(const DoubleValueHandle& handle, double value) {
    if (auto* record = handle.Get()) {
        Write(*record, value);
    }
}

// The NaN matters beside the state, because readers such as FiniteValue look at the number alone.
void ResultValues::Invalidate(DoubleValueRecord& record) {
    std::get<1>(record) = kNaN;
    *std::get<0>(record) = 1;
}

void ResultValues::Invalidate(parameter::DoubleValueParameter* parameter) {
    if (parameter != nullptr) {
        Invalidate(DoubleRecordOf(*parameter));
    }
}

// Unlike Invalidate, the old number stays readable, so a reader that ignores the state will still
// accept it.
void ResultValues::NotValid(parameter::DoubleValueParameter* parameter) {
    if (parameter != nullptr) {
        parameter->SetValid(1);
    }
}

void ResultValues::NotValid(const DoubleValueHandle& handle) {
    if (auto* record = handle.Get()) {
        *std::get<0>(*record) = 1;
    }
}

void ResultValues::Invalidate(const DoubleValueHandle& handle) {
    if (auto* record = handle.Get()) {
        Invalidate(*record);
    }
}

// Without an output the target is invalidated, so the feature does not go on showing an older
// result.
void ResultValues::CopyOutput(const DoubleValueHandle& target,
                              const parameter::DoubleValueParameter* output) {
    auto* record = target.Get();
    if (record == nullptr) {
        return;
    }
    if (output == nullptr) {
        Invalidate(*record);
        return;
    }
    const auto& source = std::get<0>(output->Value());
    // State and decision are copied through their pointers: the target keeps its own storage, and
    // later changes to the output don't reach it until the next copy.
    std::get<1>(*record) = std::get<1>(source);
    *std::get<0>(*record) = *std::get<0>(source);
    *std::get<2>(*record) = *std::get<2>(source);
}

void ResultValues::CopyValueAndState(const DoubleValueHandle& target,
                                     const parameter::DoubleValueParameter* output) {
    auto* record = target.Get();
    // A missing output leaves the target as it was, whereas CopyOutput would invalidate it.
    if (record == nullptr || output == nullptr) {
        return;
    }
    const auto& source = std::get<0>(output->Value());
    std::get<1>(*record) = std::get<1>(source);
    *std::get<0>(*record) = *std::get<0>(source);
}

}  // namespace Quorvane::tools
