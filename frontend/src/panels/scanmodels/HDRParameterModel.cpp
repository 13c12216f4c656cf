#include "panels/scanmodels/HDRParameterModel.h"

#include "Quorvane/parameter/ParameterAccess.h"
#include "command/ScanSettingCommands.h"
#include "panels/scanmodels/ScanModelFields.h"

namespace Quorvane::scan {

using namespace parameter::access;

namespace {

constexpr std::int32_t kKValueMin = 5;
constexpr std::int32_t kKValueMax = 500;

template <class T>
std::shared_ptr<T> Called(std::shared_ptr<T> parameter, const char* name) {
    parameter->SetName(name);
    return parameter;
}

}  // namespace

HDRParameterModel::HDRParameterModel(const std::string& guid) : ScanParameterModel(guid) {
    RootParameter_ = MakeGroup({
        Called(MakeWith<BooleanValueParameter>(hdr_enabled), "HDR Enable"),
        Called(MakeList({{0, "Med"}, {1, "High"}, {2, "Med & High"}}, k_position), "K-Position"),
        Called(MakeRanged<Int32ValueParameter>(k_value, kKValueMin, kKValueMax), "K-Value"),
        MakeWith<Int32ValueParameter>(t1),
        MakeWith<Int32ValueParameter>(t2),
        MakeWith<Int32ValueParameter>(t3),
    });
}

void HDRParameterModel::UpdateParameterToSetting() {
    hdr_enabled = ValueOf(*Child<BooleanValueParameter>({0}));
    const auto list = Child<Int32ListOneActiveValueParameter>({1});
    const ListChoices choices = ReadShownChoices(*list);
    k_position_names = choices.names;
    k_position_order = choices.keys;
    k_position = static_cast<std::uint16_t>(list->GetActiveItemKey().second);
    const auto value = Child<Int32ValueParameter>({2});
    k_value = static_cast<std::uint16_t>(ValueOf(*value));
    const auto& [use, min, max, slider] = RangeOf(*value);
    k_value_min = static_cast<std::uint16_t>(min);
    k_value_max = static_cast<std::uint16_t>(max);
    t1 = ValueOf(*Child<Int32ValueParameter>({3}));
    t2 = ValueOf(*Child<Int32ValueParameter>({4}));
    t3 = ValueOf(*Child<Int32ValueParameter>({5}));
}

void HDRParameterModel::UpdateSettingToParameter() {
    ValueOf(*Child<BooleanValueParameter>({0})) = hdr_enabled;
    Child<Int32ListOneActiveValueParameter>({1})->ActiveListItemByKey(k_position);
    ValueOf(*Child<Int32ValueParameter>({2})) = k_value;
    ValueOf(*Child<Int32ValueParameter>({3})) = t1;
    ValueOf(*Child<Int32ValueParameter>({4})) = t2;
    ValueOf(*Child<Int32ValueParameter>({5})) = t3;
}

bool HDRParameterModel::SendModelToBackend(Done done) {
    return SendModelText<command::ScanHDRCmd, false>(done);
}

}  // namespace Quorvane::scan
