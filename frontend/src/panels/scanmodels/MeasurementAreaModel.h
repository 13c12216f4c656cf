#pragma once

#include "panels/scanmodels/ScanParameterModel.h"

#include <array>
#include <string>

namespace Quorvane::scan {

// The four corners (x, z) of a measurement area, in the order (-x, -z),
// (+x, -z), (-x, +z), (+x, +z).
using AreaCorners = std::array<float, 8>;
inline constexpr AreaCorners kInitialAreaCorners = {-19.2f, -12.5f, 19.2f, -12.5f,
                                                    -19.2f, 12.5f,  19.2f, 12.5f};

// A sensor's measurement area, which the 2-D view draws. A tree is taken
// only with at least eight finite values; sent with the base's command.
class MeasurementAreaModel : public ScanParameterModel {
public:
    explicit MeasurementAreaModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    // The array becomes exactly the eight values.
    void UpdateSettingToParameter() override;

    AreaCorners corners = kInitialAreaCorners;

protected:
    bool CheckReadTree(const parameter::Parameter& candidate, std::string& reason) const override;
};

// The measurement area of the whole layout, with a flag the desktop only mirrors.
class MainMeasurementAreaModel : public ScanParameterModel {
public:
    explicit MainMeasurementAreaModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;

    bool main_area_flag = false;
    AreaCorners corners = kInitialAreaCorners;

protected:
    bool CheckReadTree(const parameter::Parameter& candidate, std::string& reason) const override;
};

}  // namespace Quorvane::scan
