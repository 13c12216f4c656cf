/*
 * Ties each scan model GUID to a function that builds the matching model class, so that a caller
 * can create models without naming their types. Creator makes one such function per class, and
 * ScanModelTable lists them in a fixed order. A new model needs its header included here and a row
 * at the place where it is to be registered.
 */
#include "panels/scanmodels/ScanModelTable.h"

#include "common/scan/ScanCommonGuid.h"
#include "panels/scanmodels/ActiveAreaModel.h"
#include "panels/scanmodels/AlignmentParameterModel.h"
#include "panels/scanmodels/ExposureParameterModel.h"
#include "panels/scanmodels/FilterParameterModel.h"
#include "panels/scanmodels/HDRParameterModel.h"
#include "panels/scanmodels/JobStateParameterModel.h"
#include "panels/scanmodels/LaserParameterModel.h"
#include "panels/scanmodels/MatrixEditParameterModel.h"
#include "panels/scanmodels/MeasurementAreaModel.h"
#include "panels/scanmodels/MotionCalibrationModel.h"
#include "panels/scanmodels/PartDetectionParameterModel.h"
#include "panels/scanmodels/PartMatchingParameterModel.h"
#include "panels/scanmodels/PointCloudGenParameterModel.h"
#include "panels/scanmodels/PointCloudMeasureAreaModel.h"
#include "panels/scanmodels/PointSpacingParamModel.h"
#include "panels/scanmodels/ScanModelParameterModel.h"
#include "panels/scanmodels/ScanSwitchParameterModel.h"
#include "panels/scanmodels/SensorAdvancedParameterModel.h"
#include "panels/scanmodels/SensorTransformationParameterModel.h"
#include "panels/scanmodels/SubSamplingModel.h"
#include "panels/scanmodels/TriggerParameterModel.h"

namespace Quorvane::scan {
namespace {

// T must derive from ScanParameterModel and be constructible from a GUID string, otherwise its row
// does not compile. Each T yields a lambda of its own type, which ModelCreator wraps so that all
// rows share one type.
template <class T>
ModelCreator Creator() {
    // The GUID comes in with the call and is not bound to the row, so the caller has to pass the
    // one the row is listed under.
    return [](const std::string& guid) -> std::shared_ptr<ScanParameterModel> {
        return std::make_shared<T>(guid);
    };
}

using G = ScanCommonGuid;

}  // namespace

// A vector keeps the rows in the order written, which a map sorted by GUID would lose. In return
// it does not reject a GUID listed twice, and finding a row means a search.
const std::vector<std::pair<std::string, ModelCreator>>& ScanModelTable() {
    // Built on the first call and then shared by all later ones; the language makes this
    // initialization happen once even if threads race for it. The returned reference stays valid
    // until static objects are destroyed at program exit.
    static const std::vector<std::pair<std::string, ModelCreator>> table = {
        {G::ScanExposeSettingGuid_, Creator<ExposureParameterModel>()},
        {G::JobStateModeGuid_, Creator<JobStateParameterModel>()},
        {G::ScanModeGuid_, Creator<ScanModelParameterModel>()},
        {G::PartMatchingSettingGuid_, Creator<PartMatchingParameterModel>()},
        {G::MeasurementAreaGuid_, Creator<MeasurementAreaModel>()},
        {G::MainMeasurementAreaGuid_, Creator<MainMeasurementAreaModel>()},
        {G::SensorPointSpacing_, Creator<PointSpacingParamModel>()},
        {G::SubSamplingGuid_, Creator<SubSamplingModel>()},
        {G::ScanUniformSpacingGuid_, Creator<ScanUniformSpacingParameterModel>()},
        {G::ScanCollectIntensity_, Creator<ScanCollectIntensityModel>()},
        {G::SensorTransformationGuid_, Creator<SensorTransformationParameterModel>()},
        {G::TriggleSourceGuid_, Creator<TriggerParameterModel>()},
        {G::ActiveAreaGuid_, Creator<ActiveAreaModel>()},
        {G::SensorAdvancedGuid_, Creator<SensorAdvancedParameterModel>()},
        {G::SensorAlignmentGuid_, Creator<AlignmentParameterModel>()},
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
        {G::PartDetectionGuid_, Creator<PartDetectionParameterModel>()},
        {G::PointCloudMeasureRange_, Creator<PointCloudMeasureAreaModel>()},
        {G::laserParamGuid_, Creator<LaserParameterModel>()},
        {G::HDRParameterGuid_, Creator<HDRParameterModel>()},
    };
    return table;
}

}  // namespace Quorvane::scan
