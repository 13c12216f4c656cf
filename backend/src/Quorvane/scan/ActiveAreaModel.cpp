#include "Quorvane/scan/ActiveAreaModel.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanParameterAccess.h"
#include "common/scan/ScanCommonGuid.h"

namespace Quorvane::scan {
namespace {

using namespace access;

constexpr std::uint32_t kMode = 0;
constexpr std::uint32_t kFirstValue = 1;
constexpr std::uint32_t kValid = 13;
constexpr std::uint32_t kSecondFlag = 14;

// Entry i of triple t sits at child 1 + 3t + i.
setting::ActiveAreaSetting::Entry& EntryAt(setting::ActiveAreaSetting& area, std::uint32_t n) {
    return area.triples[n / 3][n % 3];
}

}  // namespace

ActiveAreaModel::ActiveAreaModel(const std::string& guid, const std::string& deviceId)
    : ScanParameterModelWithDeviceId(guid, deviceId) {
    for (const auto* further :
         {&ScanCommonGuid::MeasurementAreaGuid_, &ScanCommonGuid::MainMeasurementAreaGuid_,
          &ScanCommonGuid::TriggleSourceGuid_, &ScanCommonGuid::SensorPointSpacing_,
          &ScanCommonGuid::SubSamplingGuid_}) {
        UpdateGuidList_.push_back(*further);
    }
    auto root = Named(Make<GroupParameter>(), "Active area");
    root->AddParameter(MakeWith<Int32ValueParameter>(Mode_), kMode);
    for (std::uint32_t n = 0; n < Values_.size(); ++n) {
        auto value = Make<FloatValueParameter>();
        ValueOf(*value) = Values_[n];
        value->SetActive(InUse_);
        root->AddParameter(value, kFirstValue + n);
    }
    root->AddParameter(MakeWith<BooleanValueParameter>(Flags_.first), kValid);
    root->AddParameter(MakeWith<BooleanValueParameter>(Flags_.second), kSecondFlag);
    RootParameter_ = root;
}

void ActiveAreaModel::UpdateParameterToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    auto& area = settings.ActiveAreaTable[DeviceId_];
    area.mode = ValueOf(*Child<Int32ValueParameter>({kMode}));
    for (std::uint32_t n = 0; n < Values_.size(); ++n) {
        auto value = Child<FloatValueParameter>({kFirstValue + n});
        EntryAt(area, n) = {value->IsActive(), ValueOf(*value)};
    }
    area.flags = {ValueOf(*Child<BooleanValueParameter>({kValid})),
                  ValueOf(*Child<BooleanValueParameter>({kSecondFlag}))};
}

void ActiveAreaModel::UpdateSettingToParameter() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    auto& area = settings.ActiveAreaTable[DeviceId_];
    ValueOf(*Child<Int32ValueParameter>({kMode})) = area.mode;
    for (std::uint32_t n = 0; n < Values_.size(); ++n) {
        const auto& [inUse, number] = EntryAt(area, n);
        auto value = Child<FloatValueParameter>({kFirstValue + n});
        value->SetActive(inUse);
        ValueOf(*value) = static_cast<float>(number);
    }
    ValueOf(*Child<BooleanValueParameter>({kValid})) = area.flags.first;
    ValueOf(*Child<BooleanValueParameter>({kSecondFlag})) = area.flags.second;
}

void ActiveAreaModel::UpdateModelToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    setting::ActiveAreaSetting area;
    area.mode = Mode_;
    for (std::uint32_t n = 0; n < Values_.size(); ++n) {
        EntryAt(area, n) = {InUse_, Values_[n]};
    }
    area.flags = Flags_;
    settings.ActiveAreaTable[DeviceId_] = area;
}

}  // namespace Quorvane::scan
