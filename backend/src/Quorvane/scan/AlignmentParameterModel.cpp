#include "Quorvane/scan/AlignmentParameterModel.h"

#include "Quorvane/parameter/HString.h"
#include "Quorvane/scan/ScanParameterAccess.h"
#include "common/scan/ScanCommonGuid.h"

namespace Quorvane::scan {
namespace {

using namespace access;
using setting::AlignmentSetting;
using setting::AlignmentTargetSetting;

enum Key : std::uint32_t {
    kType = 0,
    kTarget = 1,
    kRequest = 2,
    kAligned = 3,
    kStatus = 4,
    kValues = 5,
    kAvailable = 6,
    kEntries = 7,
    kFlag = 8,
};
constexpr std::uint32_t kDegreesOfFreedom = 5;
constexpr int kStationary = 0;
constexpr int kMoving = 1;

std::shared_ptr<GroupParameter> MakeEntry(const std::string& text, double first, double second) {
    return MakeGroup({MakeWith<StringValueParameter>(text), MakeWith<DoubleValueParameter>(first),
                      MakeWith<DoubleValueParameter>(second)});
}

std::string StatusText(bool aligned) {
    return localization::HString(aligned ? "ALIGNED" : "UNALIGNED", 0).GetValue();
}

// The values of the target the type and moving target key select; none for
// any other combination.
AlignmentTargetSetting* SelectedBlock(AlignmentSetting& alignment) {
    if (alignment.alignmentType == kStationary) {
        return &alignment.stationary;
    }
    if (alignment.alignmentType == kMoving && alignment.movingTargetKey == 0) {
        return &alignment.movingTarget0;
    }
    if (alignment.alignmentType == kMoving && alignment.movingTargetKey == 1) {
        return &alignment.movingTarget1;
    }
    return nullptr;
}

}  // namespace

AlignmentParameterModel::AlignmentParameterModel(const std::string& guid) : ScanParameterModel(guid) {
    for (const auto* further :
         {&ScanCommonGuid::SensorTransformationGuid_, &ScanCommonGuid::MeasurementAreaGuid_,
          &ScanCommonGuid::MainMeasurementAreaGuid_}) {
        UpdateGuidList_.push_back(*further);
    }
    auto values = MakeGroup({
        MakeWith<FloatValueParameter>(0.0f),
        MakeWith<FloatValueParameter>(0.0f),
        Inactive(MakeWith<Int32ValueParameter>(1)),
        MakeWith<FloatValueParameter>(0.0f),
        MakeWith<FloatValueParameter>(0.0f),
        Named(MakeList({{0, "X,Z,Y Angle"}}, 0), "Degrees Of Freedom"),
    });
    RootParameter_ =
        Named(MakeGroup({
                  Named(MakeList({{kStationary, "Stationary"}, {kMoving, "Moving"}}, kStationary), "Type"),
                  Named(MakeList({{0, "Flat Surface"}, {1, "Bar"}, {2, "Ploygon"}}, 0), "Target"),
                  MakeWith<Int32ValueParameter>(0),
                  MakeWith<BooleanValueParameter>(false),
                  MakeWith<StringValueParameter>(StatusText(false)),
                  values,
                  MakeWith<BooleanValueParameter>(true),
                  MakeGroup({MakeEntry("", 0.0, 0.0), MakeEntry("", 0.0, 0.0), MakeEntry("", 0.0, 0.0),
                             MakeEntry("", 0.0, 0.0)}),
                  MakeWith<BooleanValueParameter>(false),
              }),
              "AlignmentParameterModel");
}

bool AlignmentParameterModel::CheckReadTree(const parameter::Parameter& candidate,
                                            std::string& reason) const {
    return MatchesShape(*RootParameter_, candidate, {{kEntries}}, reason) &&
           EachChildMatchesShape(candidate, {kEntries}, *MakeEntry("", 0.0, 0.0), reason);
}

void AlignmentParameterModel::UpdateParameterToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    auto& s = settings.Alignment;
    const std::int32_t previousType = s.alignmentType;
    s.alignmentType = Child<Int32ListOneActiveValueParameter>({kType})->GetActiveItemKey().second;
    // The target list belongs to the previous type until the tree is
    // refreshed, so its key is taken over only while the type stays.
    const int target = Child<Int32ListOneActiveValueParameter>({kTarget})->GetActiveItemKey().second;
    if (s.alignmentType == kStationary && previousType == kStationary) {
        s.stationaryTargetKey = target;
    } else if (s.alignmentType == kMoving && previousType == kMoving) {
        s.movingTargetKey = target;
    }
    s.requestCode = ValueOf(*Child<Int32ValueParameter>({kRequest}));
    s.aligned = ValueOf(*Child<BooleanValueParameter>({kAligned}));
    s.statusText = ValueOf(*Child<StringValueParameter>({kStatus}));
    if (auto* block = SelectedBlock(s)) {
        const auto floatPair = [this](std::uint32_t index) {
            auto child = Child<FloatValueParameter>({kValues, index});
            return std::make_pair(child->IsActive(), ValueOf(*child));
        };
        block->value0 = floatPair(0);
        block->value1 = floatPair(1);
        auto value2 = Child<Int32ValueParameter>({kValues, 2});
        block->value2 = {value2->IsActive(), ValueOf(*value2)};
        block->value3 = floatPair(3);
        block->value4 = floatPair(4);
        auto dof = Child<Int32ListOneActiveValueParameter>({kValues, kDegreesOfFreedom});
        block->dofActive = dof->IsActive();
        // Truncated to the record's byte: an empty list (-1) stores 255.
        block->dofKey = static_cast<std::uint8_t>(dof->GetActiveItemKey().second & 0xFF);
    }
    s.available = ValueOf(*Child<BooleanValueParameter>({kAvailable}));
    s.entries.clear();
    for (const auto& [index, entry] : Child<GroupParameter>({kEntries})->GetParameters()) {
        s.entries.emplace_back(ValueOf(*Child<StringValueParameter>({kEntries, index, 0})),
                               ValueOf(*Child<DoubleValueParameter>({kEntries, index, 1})),
                               ValueOf(*Child<DoubleValueParameter>({kEntries, index, 2})));
    }
    s.flag8 = ValueOf(*Child<BooleanValueParameter>({kFlag}));
}

void AlignmentParameterModel::UpdateSettingToParameter() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    auto& s = settings.Alignment;
    Child<Int32ListOneActiveValueParameter>({kType})->ActiveListItemByKey(s.alignmentType);
    auto target = Child<Int32ListOneActiveValueParameter>({kTarget});
    target->RemoveAllItems();
    if (s.alignmentType == kStationary) {
        AddItem(*target, 0, "Flat Surface");
        AddItem(*target, 1, "Bar");
        AddItem(*target, 2, "Ploygon");
        target->ActiveListItemByKey(s.stationaryTargetKey);
    } else if (s.alignmentType == kMoving) {
        // The moving type offers only "Hump".
        AddItem(*target, 0, "Hump");
        s.movingTargetKey = 0;
        Alignment_.movingTargetKey = 0;
        target->ActiveListItemByKey(0);
    }
    ValueOf(*Child<Int32ValueParameter>({kRequest})) = s.requestCode;
    ValueOf(*Child<BooleanValueParameter>({kAligned})) = s.aligned;
    ValueOf(*Child<StringValueParameter>({kStatus})) = StatusText(s.aligned);
    const auto* block = SelectedBlock(s);
    WriteTargetValues(block);
    auto dof = Child<Int32ListOneActiveValueParameter>({kValues, kDegreesOfFreedom});
    dof->RemoveAllItems();
    if (s.alignmentType == kStationary || s.alignmentType == kMoving) {
        AddItem(*dof, 0, "X,Z,Y Angle");
        if (s.alignmentType == kMoving) {
            AddItem(*dof, 1, "X,Y,Z,Y Angle");
        }
        dof->ActiveListItemByKey(block->dofKey);
    }
    ValueOf(*Child<BooleanValueParameter>({kAvailable})) = s.available;
    WriteEntries(s);
    ValueOf(*Child<BooleanValueParameter>({kFlag})) = s.flag8;
}

void AlignmentParameterModel::WriteTargetValues(const AlignmentTargetSetting* block) {
    // Without a selected target the values show 0.
    const AlignmentTargetSetting values = block != nullptr ? *block : AlignmentTargetSetting{};
    const std::pair<std::uint32_t, float> floats[] = {{0, values.value0.second},
                                                      {1, values.value1.second},
                                                      {3, values.value3.second},
                                                      {4, values.value4.second}};
    for (const auto& [index, value] : floats) {
        auto child = Child<FloatValueParameter>({kValues, index});
        ValueOf(*child) = value;
        child->SetActive(true);
    }
    auto value2 = Child<Int32ValueParameter>({kValues, 2});
    ValueOf(*value2) = values.value2.second;
    value2->SetActive(false);
}

void AlignmentParameterModel::WriteEntries(const AlignmentSetting& alignment) {
    auto entries = Child<GroupParameter>({kEntries});
    entries->ClearAllParameters();
    std::uint32_t index = 0;
    for (const auto& [text, first, second] : alignment.entries) {
        entries->AddParameter(MakeEntry(text, first, second), index++);
    }
}

void AlignmentParameterModel::UpdateModelToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    settings.Alignment = Alignment_;
}

}  // namespace Quorvane::scan
