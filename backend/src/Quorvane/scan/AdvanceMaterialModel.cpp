#include "Quorvane/scan/AdvanceMaterialModel.h"

#include "Quorvane/core/EventManager.h"
#include "Quorvane/scan/ScanParameterAccess.h"

namespace Quorvane::scan {
namespace {

using namespace access;

enum Key : std::uint32_t {
    kMaterial = 0,
    kSpotThreshold = 1,
    kSpotWidthMax = 2,
    kSpotSelection = 3,
    kAnalog = 4,
    kDigital = 5,
    kSensitivity = 6,
    kThreshold = 7,
    kSpotWidthMin = 8,
};

// Function-screen rows of the fast spot selections and of fast continuity.
constexpr event::EventManager::FuncScreenIndex kFastSpotScreen = 3;
constexpr event::EventManager::FuncScreenIndex kFastContinuityScreen = 4;

}  // namespace

AdvanceMaterialModel::AdvanceMaterialModel(const std::string& guid, const std::string& deviceId)
    : ScanParameterModelWithDeviceId(guid, deviceId) {
    const auto& m = Mirror_;
    auto root = Named(Make<GroupParameter>(), "Advance material");
    root->AddParameter(Named(MakeList({{0, "Diffuse"}, {1, "Custom"}}, m.material), "Material"), kMaterial);
    root->AddParameter(Named(MakeRanged<Int32ValueParameter>(m.spotThreshold, 1, 255), "Spot threshold"),
                       kSpotThreshold);
    root->AddParameter(Named(MakeRanged<Int32ValueParameter>(m.spotWidthMax, 1, 128), "Spot width max"),
                       kSpotWidthMax);
    root->AddParameter(Named(MakeRanged<Int32ValueParameter>(m.spotWidthMin, 1, 128), "Spot width min"),
                       kSpotWidthMin);
    auto selection = Named(MakeList({{0, "Best"},
                                     {1, "Bottom"},
                                     {2, "Top"},
                                     {3, "Continuity"},
                                     {4, "None"},
                                     {8, "Advance Continuity"}},
                                    -1),
                           "Spot Selection");
    const auto& screen = event::EventManager::Instance().func_screen_query;
    if (!screen(kFastContinuityScreen)) {
        AddItem(*selection, 9, "Fast Continuity");
    }
    if (!screen(kFastSpotScreen)) {
        AddItem(*selection, 5, "Fast And Best");
        AddItem(*selection, 6, "Fast Bottom");
        AddItem(*selection, 7, "Fast Top");
    }
    selection->ActiveListItemByKey(m.spotSelection);
    root->AddParameter(selection, kSpotSelection);
    root->AddParameter(Named(MakeWith<Int32ValueParameter>(m.analog), "Analog"), kAnalog);
    root->AddParameter(Named(MakeWith<FloatValueParameter>(static_cast<float>(m.digital)), "Digital"),
                       kDigital);
    root->AddParameter(Named(MakeWith<Int32ValueParameter>(m.sensitivity), "Sensitivity"), kSensitivity);
    root->AddParameter(Named(MakeWith<Int32ValueParameter>(m.threshold), "Threshold"), kThreshold);
    RootParameter_ = root;
    ShowValuesFor(Child<Int32ListOneActiveValueParameter>({kMaterial})->GetActiveItemKey().second);
}

void AdvanceMaterialModel::ShowValuesFor(int material) {
    for (std::uint32_t key = kSpotThreshold; key <= kSpotWidthMin; ++key) {
        Child<parameter::Parameter>({key})->SetActive(material != 0);
    }
}

void AdvanceMaterialModel::UpdateParameterToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    auto& record = settings.AdvanceMaterialSettingTable[DeviceId_];
    record.material = Child<Int32ListOneActiveValueParameter>({kMaterial})->GetActiveItemKey().second;
    record.spotThreshold = ValueOf(*Child<Int32ValueParameter>({kSpotThreshold}));
    record.spotWidthMax = ValueOf(*Child<Int32ValueParameter>({kSpotWidthMax}));
    record.spotWidthMin = ValueOf(*Child<Int32ValueParameter>({kSpotWidthMin}));
    record.spotSelection =
        Child<Int32ListOneActiveValueParameter>({kSpotSelection})->GetActiveItemKey().second;
    record.analog = ValueOf(*Child<Int32ValueParameter>({kAnalog}));
    record.digital = ValueOf(*Child<FloatValueParameter>({kDigital}));
    record.sensitivity = ValueOf(*Child<Int32ValueParameter>({kSensitivity}));
    record.threshold = ValueOf(*Child<Int32ValueParameter>({kThreshold}));
    ShowValuesFor(record.material);
}

void AdvanceMaterialModel::UpdateSettingToParameter() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    const auto& record = settings.AdvanceMaterialSettingTable[DeviceId_];
    auto material = Child<Int32ListOneActiveValueParameter>({kMaterial});
    material->ActiveListItemByKey(record.material);
    ValueOf(*Child<Int32ValueParameter>({kSpotThreshold})) = record.spotThreshold;
    ValueOf(*Child<Int32ValueParameter>({kSpotWidthMax})) = record.spotWidthMax;
    ValueOf(*Child<Int32ValueParameter>({kSpotWidthMin})) = record.spotWidthMin;
    Child<Int32ListOneActiveValueParameter>({kSpotSelection})->ActiveListItemByKey(record.spotSelection);
    ValueOf(*Child<Int32ValueParameter>({kAnalog})) = record.analog;
    ValueOf(*Child<FloatValueParameter>({kDigital})) = static_cast<float>(record.digital);
    ValueOf(*Child<Int32ValueParameter>({kSensitivity})) = record.sensitivity;
    ValueOf(*Child<Int32ValueParameter>({kThreshold})) = record.threshold;
    ShowValuesFor(material->GetActiveItemKey().second);
}

void AdvanceMaterialModel::UpdateModelToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    settings.AdvanceMaterialSettingTable[DeviceId_] = Mirror_;
}

}  // namespace Quorvane::scan
