/*
 * Holds the fixed GUID texts by which scan parameter models and update callbacks are looked up.
 * There is no logic here: code that registers under a key and code that looks it up agree by
 * naming the same constant. The texts are plain strings in upper case, and std::string comparison
 * is case-sensitive, so the same GUID in lower case does not match.
 */
#pragma once

#include <string>

namespace Quorvane::scan {

// GUIDs that name the scan parameter models (the "guid" of a model object)
// and serve as keys of the core settings' update callbacks.
class ScanCommonGuid {
public:
    // As inline members these have a single definition however many source files include the
    // header. Each text must stay unique, because two equal ones would make two entries share one
    // key. Changing a text also cuts the link to any model object that still carries the old one.
    static inline const std::string JobStateModeGuid_ = "AD2054D4-2B14-4EF2-8C46-11965964DAF7";
    static inline const std::string ScanUniformSpacingGuid_ = "8DE3972F-0246-4E1E-8900-34E89B51AB22";
    // The name lacks the Guid ending some neighbours have, but the value is a key of the same
    // kind, as it is for SensorPointSpacing_, MotionCalibration_ and PointCloudMeasureRange_.
    static inline const std::string ScanCollectIntensity_ = "3C7CC4B3-A4E0-4D06-9641-A623C225F6DD";
    static inline const std::string ScanExposeSettingGuid_ = "1CEE22EE-8554-4B2A-91E3-FD7D4F7581EF";
    static inline const std::string PartMatchingSettingGuid_ = "94C63999-0CC2-448C-91E7-1C7096E232B4";
    static inline const std::string TriggleSourceGuid_ = "483FCF6A-4072-4717-9276-84635F68A332";
    static inline const std::string ScanModeGuid_ = "3576AAC7-1247-4BA6-A038-A80EBCE98714";
    static inline const std::string TriggleFrameRateGuid_ = "83F07889-E71E-43E1-A3CF-303F9997F0E3";
    static inline const std::string SensorPointSpacing_ = "3D263948-BD59-44E2-BDC2-828CA2A846C3";
    static inline const std::string SubSamplingGuid_ = "C5D2B36F-8BB2-41AA-B2CC-DD9E618B23DA";
    static inline const std::string ActiveAreaGuid_ = "F93A89C5-05E5-448A-A42B-CA4B2DEED39B";
    // Not interchangeable with MainMeasurementAreaGuid_ below: the two texts differ, so a lookup
    // by one does not find the other.
    static inline const std::string MeasurementAreaGuid_ = "E5B17B17-BDC5-43BC-993E-B910997AAB30";
    static inline const std::string MainMeasurementAreaGuid_ = "164A1E5B-F4B2-4376-A6B7-36082C8E4B08";
    static inline const std::string SensorTransformationGuid_ = "9F4D2E22-E39A-48C3-8DE6-94A507AC3AA3";
    static inline const std::string SensorAdvancedGuid_ = "B560EC8C-AF00-45E2-8252-79E89FBADFAC";
    static inline const std::string SensorAlignmentGuid_ = "4A0014C8-EBF4-467C-9829-D57D6CE5940B";
    // Each filter has separate X and Y keys, so something registered for one is not reached
    // through the other.
    static inline const std::string FilterGapFillingXGuid_ = "9D32A30A-E19F-4DFE-9B5C-505D36E9E23A";
    static inline const std::string FilterGapFillingYGuid_ = "93BDDA88-2104-4322-A334-8BD43B885A37";
    static inline const std::string FilterMedianXGuid_ = "48210C8C-5FB4-43A0-85BB-C0925E0A953B";
    static inline const std::string FilterMedianYGuid_ = "9E1DFE0C-601B-4997-B418-B0CF0EFDE3AC";
    static inline const std::string FilterSmoothingXGuid_ = "9BF6A40A-4761-4838-85D3-FB1C5B07AC60";
    static inline const std::string FilterSmoothingYGuid_ = "D1CB6937-4E36-4B0C-BFBB-D5B1FC35BBB7";
    static inline const std::string FilterDecimationXGuid_ = "118E6103-D55D-43A1-9717-A37D763A0E9E";
    static inline const std::string FilterDecimationYGuid_ = "AD341307-A598-49EC-A2ED-DABDC8AA396C";
    static inline const std::string MotionCalibration_ = "A2CD0DE2-EEEA-4A74-8CBB-E933C23A8CB7";
    static inline const std::string MatrixEditGuid_ = "A862C6D8-3D8E-4CC3-BE63-8B532784698A";
    static inline const std::string PointCloudGenGuid_ = "D1BCD5F4-5653-4C69-81A7-7871ACCB7E35";
    static inline const std::string PartDetectionGuid_ = "0CDB3BA5-7B60-45D4-9732-23FA56829B62";
    static inline const std::string PointCloudMeasureRange_ = "6DB2F074-B4E7-4FCE-B08A-70C4A6CE28B5";
    // Run when the job's active tool changes or a tool is removed.
    static inline const std::string ActiveToolGuid_ = "B51E14D5-CA19-4463-B9F0-BC3FE9155559";
    // Run when tool or statistics parameters change.
    static inline const std::string ToolsParameterChangGuid_ = "E826892F-CE7F-478D-972C-CBC4DC260E30";
    static inline const std::string laserParamGuid_ = "DEA16047-ADEB-4D37-818B-6E4F8DF3ED17";
    static inline const std::string HDRParameterGuid_ = "27BD64CD-647D-447B-8A45-B2A33B3181AC";
    // No model lives under it; also the statistics-pin command's GUID.
    static inline const std::string StatisticsParamsPinGuid_ = "DE31AE28-60B2-4111-BEB7-3764C8711D52";
};

}  // namespace Quorvane::scan
