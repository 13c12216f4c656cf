#pragma once

#include "panels/scanmodels/ScanParameterModel.h"

#include <string>

namespace Quorvane::scan {

// One profile filter of one axis: an on/off switch (child 0, whose "active"
// flag says whether the sensor lets the user change it) and a value with the
// sensor's range (child 1). Names, values and ranges come only from the sensor.
class FilterParameterModel : public ScanParameterModel {
public:
    struct Range {
        bool slider = false;
        float max = 0.0f;
        float min = 0.0f;
        bool use = false;
    };

    explicit FilterParameterModel(const std::string& guid);

    void UpdateParameterToSetting() override;
    // The switch and the value; "active" and the range belong to the sensor.
    void UpdateSettingToParameter() override;
    bool SendModelToBackend(Done done) override;

    bool active = true;
    float value = 0.0f;
    bool enable = false;
    Range value_range;
};

class FilterGapFillingXParameterModel : public FilterParameterModel {
public:
    using FilterParameterModel::FilterParameterModel;
};
class FilterGapFillingYParameterModel : public FilterParameterModel {
public:
    using FilterParameterModel::FilterParameterModel;
};
class FilterMedianXParameterModel : public FilterParameterModel {
public:
    using FilterParameterModel::FilterParameterModel;
};
class FilterMedianYParameterModel : public FilterParameterModel {
public:
    using FilterParameterModel::FilterParameterModel;
};
class FilterSmoothingXParameterModel : public FilterParameterModel {
public:
    using FilterParameterModel::FilterParameterModel;
};
class FilterSmoothingYParameterModel : public FilterParameterModel {
public:
    using FilterParameterModel::FilterParameterModel;
};
class FilterDecimationXParameterModel : public FilterParameterModel {
public:
    using FilterParameterModel::FilterParameterModel;
};
class FilterDecimationYParameterModel : public FilterParameterModel {
public:
    using FilterParameterModel::FilterParameterModel;
};

}  // namespace Quorvane::scan
