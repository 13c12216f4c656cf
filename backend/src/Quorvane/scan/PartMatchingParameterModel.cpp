/*
 * Carries the part-matching settings and measured results between a parameter tree and the core
 * settings, for two algorithms with the same layout. Measured sides reach the settings from the
 * model's result, and the next refresh of the tree from the settings shows them there. The model
 * also notes the run-time guids of the groups and result parameters, so these must be read again
 * when the tree's nodes change.
 */
#include "Quorvane/scan/PartMatchingParameterModel.h"

#include "Quorvane/scan/ScanParameterAccess.h"

namespace Quorvane::scan {
namespace {

using namespace access;
using setting::PartMatchingAlgorithmSetting;

// Keys of the root's children, in the order in which the constructor lists them.
enum Key : std::uint32_t { kEnabled = 0, kAlgorithm = 1, kBoundingBox = 2, kEllipse = 3 };
// Keys inside either algorithm's group; they must match the order in MakeAlgorithm.
enum GroupKey : std::uint32_t { kZAngle = 0, kAsymmetry = 1, kShortSide = 2, kLongSide = 3 };

// The z angle is limited to -360 to 360 for both algorithms; the settings hold no limits for it.
constexpr float kZAngleLimit = 360.0f;

// A side is accepted only strictly between its limits.
bool Qualified(float side, float min, float max) {
    // With limits 10 and 20, a side of 10 or 20 is refused and 10.1 accepted; equal limits accept
    // nothing.
    return min < side && side < max;
}

// Valid and qualified are separate: the first says whether a matching result was accepted, the
// second whether the shown number lies between its limits. A side can be qualified without being
// valid.
std::shared_ptr<FloatValueParameter> MakeSide(float side, float min, float max, bool valid) {
    auto p = MakeRanged<FloatValueParameter>(side, min, max);
    p->SetValid(valid ? 1 : 0);
    p->SetQualified(Qualified(side, min, max));
    return p;
}

// Both sides get the same valid flag, because the record keeps one flag for the pair.
std::shared_ptr<GroupParameter> MakeAlgorithm(const PartMatchingAlgorithmSetting& a) {
    return MakeGroup({MakeRanged<FloatValueParameter>(a.zAngle, -kZAngleLimit, kZAngleLimit),
                      MakeWith<Int32ValueParameter>(a.asymmetry),
                      MakeSide(a.shortSide, a.shortMin, a.shortMax, a.resultValid),
                      MakeSide(a.longSide, a.longMin, a.longMax, a.resultValid)});
}

}  // namespace

PartMatchingParameterModel::PartMatchingParameterModel(const std::string& guid) : ScanParameterModel(guid) {
    // Gives the result four corner points at the origin until a real result is set.
    ModelResult_.corners.assign(4, {0.0, 0.0});
    RootParameter_ = MakeGroup({MakeWith<BooleanValueParameter>(Matching_.enabled),
                                MakeWith<Int32ValueParameter>(Matching_.algorithm),
                                MakeAlgorithm(Matching_.boundingBox), MakeAlgorithm(Matching_.ellipse)});
    // Must follow the building of the tree, as the guids are read from its nodes.
    RefreshGuids();
}

// Slots 0 and 1 hold the short and long side of the bounding box, slots 2 and 3 those of the
// ellipse. Each lookup relies on the full tree being in place.
void PartMatchingParameterModel::RefreshGuids() {
    BoundingBoxGroupGuid_ = Child<GroupParameter>({kBoundingBox})->GetRunTimeGuid();
    ResultParameterGuids_[0] = Child<parameter::Parameter>({kBoundingBox, kShortSide})->GetRunTimeGuid();
    ResultParameterGuids_[1] = Child<parameter::Parameter>({kBoundingBox, kLongSide})->GetRunTimeGuid();
    EllipseGroupGuid_ = Child<GroupParameter>({kEllipse})->GetRunTimeGuid();
    ResultParameterGuids_[2] = Child<parameter::Parameter>({kEllipse, kShortSide})->GetRunTimeGuid();
    ResultParameterGuids_[3] = Child<parameter::Parameter>({kEllipse, kLongSide})->GetRunTimeGuid();
}

void PartMatchingParameterModel::UpdateParameterToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    auto& m = settings.PartMatching;
    m.enabled = ValueOf(*Child<BooleanValueParameter>({kEnabled}));
    m.algorithm = ValueOf(*Child<Int32ValueParameter>({kAlgorithm}));
    // Pairs each group key with its record, so one body serves both algorithms.
    for (const auto& [key, algorithm] :
         {std::make_pair(kBoundingBox, &m.boundingBox), std::make_pair(kEllipse, &m.ellipse)}) {
        algorithm->zAngle = ValueOf(*Child<FloatValueParameter>({key, kZAngle}));
        algorithm->asymmetry = ValueOf(*Child<Int32ValueParameter>({key, kAsymmetry}));
        auto shortSide = Child<FloatValueParameter>({key, kShortSide});
        auto longSide = Child<FloatValueParameter>({key, kLongSide});
        // The limits travel whatever the ranges' use flags say.
        algorithm->shortSide = ValueOf(*shortSide);
        algorithm->shortMin = std::get<1>(RangeOf(*shortSide));
        algorithm->shortMax = std::get<2>(RangeOf(*shortSide));
        algorithm->longSide = ValueOf(*longSide);
        algorithm->longMin = std::get<1>(RangeOf(*longSide));
        algorithm->longMax = std::get<2>(RangeOf(*longSide));
        // The short side speaks for both, as the two flags are set together wherever this code
        // sets them. The qualified mark is not stored, since it follows from value and limits.
        algorithm->resultValid = shortSide->GetValid() != 0;
    }
}

void PartMatchingParameterModel::UpdateSettingToParameter() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    const auto& m = settings.PartMatching;
    ValueOf(*Child<BooleanValueParameter>({kEnabled})) = m.enabled;
    ValueOf(*Child<Int32ValueParameter>({kAlgorithm})) = m.algorithm;
    for (const auto& [key, algorithm] :
         {std::make_pair(kBoundingBox, &m.boundingBox), std::make_pair(kEllipse, &m.ellipse)}) {
        auto zAngle = Child<FloatValueParameter>({key, kZAngle});
        ValueOf(*zAngle) = algorithm->zAngle;
        // The limits are set afresh because the settings do not carry them; limits changed in the
        // tree are lost here.
        RangeOf(*zAngle) = {true, -kZAngleLimit, kZAngleLimit, false};
        ValueOf(*Child<Int32ValueParameter>({key, kAsymmetry})) = algorithm->asymmetry;
        // Lists both sides with their limits so that the loop below treats them alike.
        const std::tuple<std::uint32_t, float, float, float> sides[] = {
            {kShortSide, algorithm->shortSide, algorithm->shortMin, algorithm->shortMax},
            {kLongSide, algorithm->longSide, algorithm->longMin, algorithm->longMax}};
        for (const auto& [sideKey, side, min, max] : sides) {
            auto p = Child<FloatValueParameter>({key, sideKey});
            ValueOf(*p) = side;
            RangeOf(*p) = {true, min, max, false};
            p->SetValid(algorithm->resultValid ? 1 : 0);
            // Worked out again from the new value and limits, as the old mark may belong to other
            // numbers.
            p->SetQualified(Qualified(side, min, max));
        }
    }
}

void PartMatchingParameterModel::UpdateModelToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    // Replaces both algorithms' records, including any measured sides and their valid flags.
    settings.PartMatching = Matching_;
}

// Stores the latest result under the algorithm chosen in the settings, not the one in the tree.
// ModelResult_ must be filled before the call. The tree is not changed; UpdateSettingToParameter
// brings the result there.
void PartMatchingParameterModel::UpdateModelResultToSetting() {
    // Done before the early return below, so the guids are current even when no result is stored.
    RefreshGuids();
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    auto& m = settings.PartMatching;
    // Algorithm 0 selects the bounding box and 1 the ellipse; any other number, such as 2 or -1,
    // selects neither. The record that is not chosen keeps its earlier result.
    PartMatchingAlgorithmSetting* algorithm = m.algorithm == 0   ? &m.boundingBox
                                              : m.algorithm == 1 ? &m.ellipse
                                                                 : nullptr;
    if (algorithm == nullptr) {
        return;
    }
    // Both sides must be in range. If only the long side fails, the flag turns false and both
    // stored sides keep their earlier numbers, so the sides must be read together with the flag.
    algorithm->resultValid = ModelResult_.shortSideInRange && ModelResult_.longSideInRange;
    if (algorithm->resultValid) {
        algorithm->shortSide = static_cast<float>(ModelResult_.shortSide);
        algorithm->longSide = static_cast<float>(ModelResult_.longSide);
    }
}

// Returns the short side first, then the long side, as shared pointers to the parameters in the
// tree, not copies of their values.
PartMatchingParameterModel::ResultParameters PartMatchingParameterModel::ResultParam(
    std::uint32_t group) const {
    // The cast gives a null pointer if a side is not a float parameter, so callers should check
    // both before use.
    return {std::dynamic_pointer_cast<FloatValueParameter>(Child<parameter::Parameter>({group, kShortSide})),
            std::dynamic_pointer_cast<FloatValueParameter>(Child<parameter::Parameter>({group, kLongSide}))};
}

PartMatchingParameterModel::ResultParameters PartMatchingParameterModel::GetBoundingBoxResultParam() const {
    return ResultParam(kBoundingBox);
}

PartMatchingParameterModel::ResultParameters PartMatchingParameterModel::GetEllipseResultParam() const {
    return ResultParam(kEllipse);
}

}  // namespace Quorvane::scan
