/*
 * Mirrors the single TriggerSource record of the core settings in a nested parameter tree. The
 * constructor lays out the tree from Defaults_, and the two copying methods address its children
 * by index path, so layout and paths must change together. Numbers with limits pass through the
 * two helpers below, which treat the range differently in each direction. All three update methods
 * hold the settings lock object while they work on the record.
 */
#include "Quorvane/scan/TriggerParameterModel.h"

#include "Quorvane/scan/ScanParameterAccess.h"
#include "common/scan/ScanCommonGuid.h"

namespace Quorvane::scan {
namespace {

using namespace access;
using setting::RangedFloat;

// Builds a float parameter that starts with the value and both limits of the setting.
std::shared_ptr<FloatValueParameter> RangedChild(const RangedFloat& ranged) {
    return MakeRanged<FloatValueParameter>(ranged.value, ranged.min, ranged.max);
}

// The limits follow the parameter only while its range is in use.
void ToSetting(FloatValueParameter& parameter, RangedFloat& ranged) {
    // The value is stored whether or not the range is in use: 50 with {false, 1, 60} stores 50 and
    // leaves the stored minimum and maximum as they were.
    ranged.value = ValueOf(parameter);
    const auto& [use, min, max, slider] = RangeOf(parameter);
    if (use) {
        ranged.min = min;
        ranged.max = max;
    }
}

// The way back is not symmetrical: the range is replaced as a whole, switched on and with its last
// flag cleared, so a range the tree had off is in use again after a refresh.
void ToParameter(const RangedFloat& ranged, FloatValueParameter& parameter) {
    ValueOf(parameter) = ranged.value;
    RangeOf(parameter) = {true, ranged.min, ranged.max, false};
}

}  // namespace

TriggerParameterModel::TriggerParameterModel(const std::string& guid) : ScanParameterModel(guid) {
    // These guids are added to whatever the base class has already put into UpdateGuidList_.
    UpdateGuidList_.push_back(ScanCommonGuid::PointCloudGenGuid_);
    UpdateGuidList_.push_back(ScanCommonGuid::PartDetectionGuid_);
    const auto& d = Defaults_;
    // The position in these braces is the index used in the paths below: {3, 3} is the fourth
    // child of the fourth group entry, the encoder's reverse distance. Inserting or moving a child
    // shifts the paths after it in both copying methods.
    RootParameter_ = MakeGroup({
        Named(MakeList({{0, "Time"}, {1, "Encoder"}, {2, "External input"}, {3, "Software"}},
                       d.source.triggerSource),
              "Trigger soruce"),
        Inactive(MakeWith<FloatValueParameter>(d.source.maxFrameRate)),
        MakeGroup({Named(RangedChild(d.time.frameRate), "Frame rate"),
                   MakeWith<BooleanValueParameter>(d.time.gate)}),
        MakeGroup({RangedChild(d.encoder.spacing), MakeWith<Int32ValueParameter>(d.encoder.traceMode),
                   MakeWith<BooleanValueParameter>(d.encoder.autoReverseDistance),
                   RangedChild(d.encoder.reverseDistance), MakeWith<BooleanValueParameter>(d.encoder.gate)}),
        MakeGroup({MakeWith<Int32ValueParameter>(d.external.delayUnit), RangedChild(d.external.delay),
                   RangedChild(d.external.ySpacing)}),
        MakeGroup({MakeWith<BooleanValueParameter>(d.software.gate), RangedChild(d.software.ySpacing)}),
        MakeGroup({MakeWith<UInt64ValueParameter>(d.signal.filter),
                   MakeWith<BooleanValueParameter>(d.signal.debug)}),
    });
}

void TriggerParameterModel::UpdateParameterToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    auto& s = settings.TriggerSource;
    // An emptied list names no source: -1.
    const auto [hasItems, source] = Child<Int32ListOneActiveValueParameter>({0})->GetActiveItemKey();
    // The key is used only if the list has items, so an empty list cannot pass on a meaningless
    // key.
    s.source.triggerSource = hasItems ? source : -1;
    // Being inactive does not keep this child from being stored: a rate written to the settings
    // since the last refresh is replaced by the one in the tree.
    s.source.maxFrameRate = ValueOf(*Child<FloatValueParameter>({1}));
    ToSetting(*Child<FloatValueParameter>({2, 0}), s.time.frameRate);
    s.time.gate = ValueOf(*Child<BooleanValueParameter>({2, 1}));
    ToSetting(*Child<FloatValueParameter>({3, 0}), s.encoder.spacing);
    s.encoder.traceMode = ValueOf(*Child<Int32ValueParameter>({3, 1}));
    s.encoder.autoReverseDistance = ValueOf(*Child<BooleanValueParameter>({3, 2}));
    ToSetting(*Child<FloatValueParameter>({3, 3}), s.encoder.reverseDistance);
    s.encoder.gate = ValueOf(*Child<BooleanValueParameter>({3, 4}));
    s.external.delayUnit = ValueOf(*Child<Int32ValueParameter>({4, 0}));
    // Delay and spacing go through ToSetting because they carry limits, while the unit before them
    // is a plain integer copied as it is.
    ToSetting(*Child<FloatValueParameter>({4, 1}), s.external.delay);
    ToSetting(*Child<FloatValueParameter>({4, 2}), s.external.ySpacing);
    s.software.gate = ValueOf(*Child<BooleanValueParameter>({5, 0}));
    ToSetting(*Child<FloatValueParameter>({5, 1}), s.software.ySpacing);
    s.signal.filter = ValueOf(*Child<UInt64ValueParameter>({6, 0}));
    s.signal.debug = ValueOf(*Child<BooleanValueParameter>({6, 1}));
}

void TriggerParameterModel::UpdateSettingToParameter() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    const auto& s = settings.TriggerSource;
    // A stored key that the list does not have leaves the selection alone: with 2 selected and 7
    // stored, 2 stays selected, and the next UpdateParameterToSetting writes 2 over the 7.
    Child<Int32ListOneActiveValueParameter>({0})->ActiveListItemByKey(s.source.triggerSource);
    // Only the value is refreshed; the child stays inactive as the constructor made it.
    ValueOf(*Child<FloatValueParameter>({1})) = s.source.maxFrameRate;
    ToParameter(s.time.frameRate, *Child<FloatValueParameter>({2, 0}));
    ValueOf(*Child<BooleanValueParameter>({2, 1})) = s.time.gate;
    ToParameter(s.encoder.spacing, *Child<FloatValueParameter>({3, 0}));
    ValueOf(*Child<Int32ValueParameter>({3, 1})) = s.encoder.traceMode;
    ValueOf(*Child<BooleanValueParameter>({3, 2})) = s.encoder.autoReverseDistance;
    ToParameter(s.encoder.reverseDistance, *Child<FloatValueParameter>({3, 3}));
    ValueOf(*Child<BooleanValueParameter>({3, 4})) = s.encoder.gate;
    ValueOf(*Child<Int32ValueParameter>({4, 0})) = s.external.delayUnit;
    ToParameter(s.external.delay, *Child<FloatValueParameter>({4, 1}));
    ToParameter(s.external.ySpacing, *Child<FloatValueParameter>({4, 2}));
    ValueOf(*Child<BooleanValueParameter>({5, 0})) = s.software.gate;
    ToParameter(s.software.ySpacing, *Child<FloatValueParameter>({5, 1}));
    ValueOf(*Child<UInt64ValueParameter>({6, 0})) = s.signal.filter;
    ValueOf(*Child<BooleanValueParameter>({6, 1})) = s.signal.debug;
}

void TriggerParameterModel::UpdateModelToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    // Replaces the complete record, including the maximum frame rate and all limits. The tree
    // keeps its values until UpdateSettingToParameter runs.
    settings.TriggerSource = Defaults_;
}

}  // namespace Quorvane::scan
