#include "panels/scanmodels/ScanModelTable.h"

#include "Quorvane/scan/ScanCommonGuid.h"
#include "panels/scanmodels/FilterParameterModel.h"
#include "panels/scanmodels/MatrixEditParameterModel.h"
#include "panels/scanmodels/MotionCalibrationModel.h"
#include "panels/scanmodels/PointCloudGenParameterModel.h"
#include "panels/scanmodels/PointCloudMeasureAreaModel.h"
#include "panels/scanmodels/PointSpacingParamModel.h"
#include "panels/scanmodels/ScanModelParameterModel.h"
#include "panels/scanmodels/ScanSwitchParameterModel.h"
#include "panels/scanmodels/SubSamplingModel.h"
#include "panels/scanmodels/TriggerParameterModel.h"

namespace Quorvane::scan {
namespace {

template <class T>
ModelCreator Creator() {
    return [](const std::string& guid) -> std::shared_ptr<ScanParameterModel> {
        return std::make_shared<T>(guid);
    };
}

using G = ScanCommonGuid;

}  // namespace

const std::vector<std::pair<std::string, ModelCreator>>& ScanModelTable() {
    // Rows without a creator: ExposureParameterModel, JobStateParameterModel,
    // PartMatchingParameterModel, MeasurementAreaModel, MainMeasurementAreaModel,
    // SensorTransformationParameterModel, ActiveAreaModel, SensorAdvancedParameterModel,
    // AlignmentParameterModel, PartDetectionParameterModel, LaserParameterModel, HDRParameterModel.
    static const std::vector<std::pair<std::string, ModelCreator>> table = {
        {G::ScanExposeSettingGuid_, nullptr},
        {G::JobStateModeGuid_, nullptr},
        {G::ScanModeGuid_, Creator<ScanModelParameterModel>()},
        {G::PartMatchingSettingGuid_, nullptr},
        {G::MeasurementAreaGuid_, nullptr},
        {G::MainMeasurementAreaGuid_, nullptr},
        {G::SensorPointSpacing_, Creator<PointSpacingParamModel>()},
        {G::SubSamplingGuid_, Creator<SubSamplingModel>()},
        {G::ScanUniformSpacingGuid_, Creator<ScanUniformSpacingParameterModel>()},
        {G::ScanCollectIntensity_, Creator<ScanCollectIntensityModel>()},
        {G::SensorTransformationGuid_, nullptr},
        {G::TriggleSourceGuid_, Creator<TriggerParameterModel>()},
        {G::ActiveAreaGuid_, nullptr},
        {G::SensorAdvancedGuid_, nullptr},
        {G::SensorAlignmentGuid_, nullptr},
        {G::FilterGapFillingXGuid_, Creator<FilterGapFillingXParameterModel>()},
        {G::FilterGapFillingYGuid_, Creator<FilterGapFillingYParameterModel>()},
        {G::FilterMedianXGuid_, Creator<FilterMedianXParameterModel>()},
        {G::FilterMedianYGuid_, Creator<FilterMedianYParameterModel>()},
        {G::FilterSmoothingXGuid_, Creator<FilterSmoothingXParameterModel>()},
        {G::FilterSmoothingYGuid_, Creator<FilterSmoothingYParameterModel>()},
        {G::FilterDecimationXGuid_, Creator<FilterDecimationXParameterModel>()},
        {G::FilterDecimationYGuid_, Creator<FilterDecimationYParameterModel>()},
        {G::MotionCalibration_, Creator<MotionCalibrationModel>()},
        {G::MatrixEditGuid_, Creator<MatrixEditParameterModel>()},
        {G::PointCloudGenGuid_, Creator<PointCloudGenParameterModel>()},
        {G::PartDetectionGuid_, nullptr},
        {G::PointCloudMeasureRange_, Creator<PointCloudMeasureAreaModel>()},
        {G::laserParamGuid_, nullptr},
        {G::HDRParameterGuid_, nullptr},
    };
    return table;
}

}  // namespace Quorvane::scan
