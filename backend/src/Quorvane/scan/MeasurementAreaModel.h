#pragma once

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanParameterModel.h"

namespace Quorvane::scan {

// The measurement area of one sensor: child 0 holds X and Z of its four
// corner points. The sensor's entry is made by the sensor layout code; for a
// sensor without one the update operations log an error and change nothing.
class MeasurementAreaModel : public ScanParameterModelWithDeviceId {
public:
    MeasurementAreaModel(const std::string& guid, const std::string& deviceId);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override;
    bool NeedReRunFrameVek() const override { return true; }

protected:
    bool CheckReadTree(const parameter::Parameter& candidate, std::string& reason) const override;

private:
    // The sensor's entry, or none after an error line.
    setting::MeasurementAreaSetting* Entry(setting::CoreSettingManager& settings) const;

    const setting::MeasurementAreaSetting Area_;
};

// The measurement area of the whole system: 0 whether it is in use, 1 the
// four corner points.
class MainMeasurementAreaModel : public ScanParameterModel {
public:
    explicit MainMeasurementAreaModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override;
    bool NeedReRunFrameVek() const override { return true; }

protected:
    bool CheckReadTree(const parameter::Parameter& candidate, std::string& reason) const override;

private:
    const setting::MainMeasurementAreaSetting Area_;
};

}  // namespace Quorvane::scan
