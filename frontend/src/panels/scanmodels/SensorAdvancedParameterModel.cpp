#include "panels/scanmodels/SensorAdvancedParameterModel.h"

#include "Quorvane/parameter/ParameterAccess.h"
#include "command/ScanSettingCommands.h"

namespace Quorvane::scan {

using namespace parameter::access;
using Model = SensorAdvancedParameterModel;

namespace {

constexpr std::uint32_t kMaterial = 0;
constexpr std::uint32_t kSpotSelection = 3;
constexpr std::uint32_t kDigital = 5;

// An integer child and the three fields it mirrors.
struct IntegerChild {
    std::uint32_t index;
    std::int32_t Model::*value;
    bool Model::*active;
    RangeRecord<std::int32_t> Model::*range;
};

const IntegerChild kIntegers[] = {
    {1, &Model::spot_threshold, &Model::spot_threshold_active, &Model::spot_threshold_range},
    {2, &Model::spot_width_max, &Model::spot_width_max_active, &Model::spot_width_max_range},
    {8, &Model::spot_width_min, &Model::spot_width_min_active, &Model::spot_width_min_range},
    {4, &Model::analog, &Model::analog_active, &Model::analog_range},
    {6, &Model::sensitivity, &Model::sensitivity_active, &Model::sensitivity_range},
    {7, &Model::threshold, &Model::threshold_active, &Model::threshold_range},
};

template <class T>
std::shared_ptr<T> NamedWith(const char* name, const ValueTypeOf<T>& value) {
    auto p = MakeWith<T>(value);
    p->SetName(name);
    return p;
}

// Position of the list's active key, its flag and its choices into the fields.
void ReadList(const Int32ListOneActiveValueParameter& list, std::int32_t& position, bool& active,
              std::map<std::int32_t, std::string>& names, std::map<std::int32_t, std::int32_t>& keys) {
    const ListChoices choices = ReadChoices(list);
    names = choices.names;
    keys = choices.keys;
    active = list.IsActive();
    const std::int32_t key = list.GetActiveItemKey().second;
    const int found = choices.PositionOf(key);
    position = found >= 0 ? found : key;
}

}  // namespace

SensorAdvancedParameterModel::SensorAdvancedParameterModel(const std::string& guid)
    : ScanParameterModel(guid) {
    auto materials = MakeList({{0, "Custom"}, {1, "Diffuse"}}, 0);
    materials->SetName("Material");
    auto spots =
        MakeList({{0, "Best"}, {1, "Top"}, {2, "Bottom"}, {3, "Continuity"}, {4, "None"}}, spot_selection);
    spots->SetName("Spot Selection");
    auto root = MakeGroup({});
    root->SetName("Advance material");
    root->AddParameter(materials, kMaterial);
    root->AddParameter(NamedWith<Int32ValueParameter>("Spot threshold", spot_threshold), 1);
    root->AddParameter(NamedWith<Int32ValueParameter>("Spot width max", spot_width_max), 2);
    root->AddParameter(spots, kSpotSelection);
    root->AddParameter(NamedWith<Int32ValueParameter>("Analog", analog), 4);
    root->AddParameter(NamedWith<FloatValueParameter>("Digital", digital), kDigital);
    root->AddParameter(NamedWith<Int32ValueParameter>("Sensitivity", sensitivity), 6);
    root->AddParameter(NamedWith<Int32ValueParameter>("Threshold", threshold), 7);
    root->AddParameter(NamedWith<Int32ValueParameter>("Spot width min", spot_width_min), 8);
    RootParameter_ = root;
}

bool SensorAdvancedParameterModel::CheckReadTree(const parameter::Parameter& candidate,
                                                 std::string& reason) const {
    return ScanParameterModel::CheckReadTree(candidate, reason) &&
           HasListedActiveKey(candidate, {kMaterial}, reason) &&
           HasListedActiveKey(candidate, {kSpotSelection}, reason);
}

void SensorAdvancedParameterModel::UpdateParameterToSetting() {
    ReadList(*Child<Int32ListOneActiveValueParameter>({kMaterial}), material, material_active, material_names,
             material_keys);
    ReadList(*Child<Int32ListOneActiveValueParameter>({kSpotSelection}), spot_selection,
             spot_selection_active, spot_selection_names, spot_selection_keys);
    for (const IntegerChild& child : kIntegers) {
        const auto number = Child<Int32ValueParameter>({child.index});
        this->*child.active = number->IsActive();
        this->*child.value = ValueOf(*number);
        this->*child.range = ToRangeRecord(RangeOf(*number));
    }
    const auto number = Child<FloatValueParameter>({kDigital});
    digital_active = number->IsActive();
    digital = ValueOf(*number);
    digital_range = ToRangeRecord(RangeOf(*number));
}

void SensorAdvancedParameterModel::UpdateSettingToParameter() {
    Child<Int32ListOneActiveValueParameter>({kMaterial})->ActiveListItemByKey(MaterialKey());
    Child<Int32ListOneActiveValueParameter>({kSpotSelection})->ActiveListItemByKey(SpotSelectionKey());
    for (const IntegerChild& child : kIntegers) {
        ValueOf(*Child<Int32ValueParameter>({child.index})) = this->*child.value;
    }
    ValueOf(*Child<FloatValueParameter>({kDigital})) = digital;
}

std::int32_t SensorAdvancedParameterModel::MaterialKey() const {
    return KeyAtPosition(material_keys, material);
}

std::int32_t SensorAdvancedParameterModel::SpotSelectionKey() const {
    return KeyAtPosition(spot_selection_keys, spot_selection);
}

bool SensorAdvancedParameterModel::SendModelToBackend(Done done) {
    const auto command = MakeCommand<command::ScanAdvanceCmd>();
    if (!command) {
        return false;
    }
    command->SetValues(MaterialKey(), spot_threshold, spot_width_max, SpotSelectionKey(), spot_width_min);
    return Queue(command, done);
}

}  // namespace Quorvane::scan
