// The geometric operations of the camera utility: ROI and measuring range,
// profile columns and point-cloud extents.

#include "Quorvane/camera/CalMainMeasureRange.h"
#include "Quorvane/camera/CameraUtility.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane {
namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kTolerance = 0.001;
constexpr double kTiny = 2.220446049250313e-16;

// value <= bound, allowing an excess of less than the tolerance.
bool Within(double value, double bound) {
    return value - bound < kTolerance;
}

// trunc(c), plus one when the fraction exceeds 0.001; 0 when c is no count.
std::int32_t ColumnsOf(double c) {
    if (!(c >= 0.0) || c >= std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    const double whole = std::trunc(c);
    return static_cast<std::int32_t>(whole) + (c - whole > kTolerance ? 1 : 0);
}

std::int32_t SummedWidths(const CameraUtility::ImageSizeTable& imageSizes) {
    std::uint64_t sum = 0;
    for (const auto& [sensor, size] : imageSizes) {
        sum += static_cast<std::uint64_t>(std::max(size.first, 0));
    }
    return static_cast<std::int32_t>(std::min<std::uint64_t>(sum, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t RoundedRows(double rows) {
    const double rounded = std::round(rows);
    if (!(rounded >= 0.0) || rounded > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return static_cast<std::int32_t>(rounded);
}

}  // namespace

std::int32_t CameraUtility::SupplementRoiValues(double width, double height,
                                                setting::ActiveAreaSetting& roi) {
    return SupplementRoiValues(MeasureArea{-width / 2, -height / 2, width / 2, -height / 2, -width / 2,
                                           height / 2, width / 2, height / 2},
                               roi);
}

std::int32_t CameraUtility::SupplementRoiValues(const MeasureArea& full, setting::ActiveAreaSetting& roi) {
    using Area = setting::ActiveAreaSetting;
    // The bounds are the area's own: a head whose range is not centred on 0
    // (Z from -10 to 90, say) must still take its own full window.
    const double x0 = full[0];
    const double z0 = full[1];
    const double x1 = full[2];
    const double z1 = full[5];
    const double width = x1 - x0;
    const double height = z1 - z0;
    auto& extent = roi.triples[Area::XExtent];
    auto& range = roi.triples[Area::ZRange];
    auto& xStart = roi.triples[Area::XStart];
    auto& zStart = roi.triples[Area::ZStart];
    const double xs = xStart[0].second;
    const double zs = zStart[0].second;
    if (!Within(extent[0].second, width)) {
        return 1;
    }
    if (!Within(range[0].second, height)) {
        return 2;
    }
    if (!Within(x0, xs) || !Within(xs, x1 - extent[0].second)) {
        return 3;
    }
    if (!Within(z0, zs) || !Within(zs, z1 - range[0].second)) {
        return 4;
    }
    extent[1].second = 0.2;
    extent[2].second = x1 - xs;
    range[1].second = 0.2;
    range[2].second = z1 - zs;
    xStart[1].second = x0;
    xStart[2].second = x1 - extent[0].second;
    zStart[1].second = z0;
    zStart[2].second = z1 - range[0].second;
    return 0;
}

setting::ActiveAreaSetting CameraUtility::GetROIValuesByMesausr(const MeasureArea& area) {
    using Area = setting::ActiveAreaSetting;
    const double x0 = area[0];
    const double z0 = area[1];
    const double x1 = area[2];
    const double z1 = area[5];
    Area roi;
    const auto set = [&roi](Area::Triple triple, double value, double minimum, double maximum) {
        roi.triples[triple][0].second = value;
        roi.triples[triple][1].second = minimum;
        roi.triples[triple][2].second = maximum;
    };
    set(Area::XExtent, x1 - x0, 0.2, x1 - x0);
    set(Area::ZRange, z1 - z0, 0.2, z1 - z0);
    set(Area::XStart, x0, x0, x0);
    set(Area::ZStart, z0, z0, z0);
    return roi;
}

CameraUtility::MeasureArea CameraUtility::GetMeasureByROIValue(const setting::ActiveAreaSetting& roi) {
    using Area = setting::ActiveAreaSetting;
    const double xs = roi.triples[Area::XStart][0].second;
    const double zs = roi.triples[Area::ZStart][0].second;
    const double xe = xs + roi.triples[Area::XExtent][0].second;
    const double ze = zs + roi.triples[Area::ZRange][0].second;
    return {xs, zs, xe, zs, xs, ze, xe, ze};
}

std::array<double, 5> CameraUtility::CalSingleProfileCoordinateInfo(const MeasureArea& area, double angleX,
                                                                    double angleY, double angleZ,
                                                                    double shiftX, double, double shiftZ) {
    const double c = std::cos(angleY * kDegree);
    const double s = std::sin(angleY * kDegree);
    double xLow = (area[0] + area[2]) / 2;
    double xHigh = xLow;
    double zLow = (area[1] + area[5]) / 2;
    double zHigh = zLow;
    for (int corner = 0; corner < 4; ++corner) {
        const double x = area[2 * corner];
        const double z = area[2 * corner + 1];
        const double rotatedX = x * c - z * s;
        const double rotatedZ = x * s + z * c;
        xLow = std::min(xLow, rotatedX);
        xHigh = std::max(xHigh, rotatedX);
        zLow = std::min(zLow, rotatedZ);
        zHigh = std::max(zHigh, rotatedZ);
    }
    double extentX = xHigh - xLow;
    double extentZ = zHigh - zLow;
    const double alpha = angleX * kDegree;
    const double gamma = angleZ * kDegree;
    if (angleX != 0.0) {
        extentZ *= std::cos(alpha);
    }
    if (angleZ != 0.0) {
        extentX *= std::cos(gamma);
    }
    double extentY = 0.0;
    if (angleX != 0.0 || angleZ != 0.0) {
        // Row 1 of Rz(gamma) * Rx(alpha), applied to the upper corner.
        extentY = std::fabs(xHigh * std::sin(gamma) + zHigh * std::cos(gamma) * std::sin(alpha));
    }
    return {shiftX + (xLow + xHigh) / 2 - std::fabs(extentX) / 2,
            shiftX + (xLow + xHigh + std::fabs(extentX)) / 2,
            shiftZ + (zLow + zHigh) / 2 - std::fabs(extentZ) / 2,
            shiftZ + (zLow + zHigh + std::fabs(extentZ)) / 2, extentY};
}

std::int32_t CameraUtility::CalSingleCombinedProfileColumns(std::int32_t sampleMethod,
                                                            const ImageSizeTable& imageSizes, double spacing,
                                                            double xMin, double xMax) {
    if (sampleMethod == 0) {
        return std::max(SummedWidths(imageSizes), 1);
    }
    if (sampleMethod != 1 || !(spacing > 0.0)) {
        return 0;
    }
    return ColumnsOf((xMax - xMin) / spacing);
}

std::int32_t CameraUtility::CalSingleCombinedProfileColumns(std::int32_t sampleMethod,
                                                            const ImageSizeTable& imageSizes, double spacing,
                                                            double xMin, double xMax, double zMin,
                                                            double zMax) {
    if (sampleMethod != 1) {
        return CalSingleCombinedProfileColumns(sampleMethod, imageSizes, spacing, xMin, xMax);
    }
    const double range = std::max(xMax - xMin, zMax - zMin);
    if (!(range > 0.0) || !(spacing > 0.0)) {
        return 0;
    }
    // The X code step of the reconstruction's code scale.
    const double scale = 58.59375 / range;
    const double step = scale > 5 ? 0.0001953125 : 0.0009765625 / scale;
    const double steps = std::round(spacing / step);
    if (!(steps >= 1.0) || steps > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return ColumnsOf((xMax - xMin) / (static_cast<std::int32_t>(steps) * step));
}

std::pair<std::int32_t, bool> CameraUtility::CalcProfileColumns() {
    setting::CoreSettingManager& core = setting::CoreSettingManager::Instance();
    auto lock = core.Lock();
    const std::string ownId = core.OwnSensorId;
    const double spacing = core.PointSpacingTable.at(ownId).spacing;
    if (core.SampleMethod == 0) {
        if (core.CurrentImageSizeTable.empty()) {
            return {0, false};
        }
        return {SummedWidths(core.CurrentImageSizeTable), true};
    }
    if (core.SampleMethod == 1) {
        if (!(spacing > 0.0)) {
            return {0, false};
        }
        const MeasureArea& area = core.MainMeasurementArea.second;
        return {ColumnsOf((area[2] - area[0]) / spacing), true};
    }
    return {0, false};
}

double CameraUtility::CalcPointCloudMaxDist(const setting::SurfaceGenSetting& surface,
                                            const setting::PartDetectionSetting& partDetection) {
    switch (surface.mode) {
        case 0:
            if (std::get<0>(partDetection)) {
                // The part's maximum length and the gap length, one more millimetre.
                return std::get<9>(partDetection) + std::get<5>(partDetection) + 1.0f;
            }
            return 1.0;
        case 1:
            return surface.fixedLength;
        case 2:
            return surface.maximumLength;
        case 3:
            return 360.0;  // one millimetre per degree
        default:
            return 0.0;
    }
}

std::pair<double, double> CameraUtility::CalcPointCloudCoordinateY(double distance) {
    return {-std::fabs(distance) / 2, std::fabs(distance) / 2};
}

std::tuple<std::uint64_t, double, std::int32_t> CameraUtility::CalcPointCloudTotalRowAndYResolution(
    const setting::TriggerSourceSetting& trigger, double maxDistance, double motionSpeed,
    double encoderResolution) {
    const double speed = std::fabs(motionSpeed) <= kTiny ? 0.001 : motionSpeed;
    const double resolution = std::fabs(encoderResolution) <= kTiny ? 0.001 : encoderResolution;
    switch (trigger.source.triggerSource) {
        case 0: {
            const std::uint64_t spacing = GetTriggerSpaceByFps(trigger.time.frameRate.value);
            if (spacing == 0) {
                return {0, 0.0, 0};
            }
            const double span = static_cast<double>(spacing) * speed;
            return {spacing, span * 1e-6, RoundedRows(maxDistance * 1000000 / span)};
        }
        case 1: {
            const double counts =
                std::round(static_cast<float>(trigger.encoder.spacing.value * 4.0f) / resolution);
            if (!(counts >= 0.0) || counts >= 18446744073709551616.0) {
                return {0, 0.0, 0};
            }
            const auto spacing = static_cast<std::uint64_t>(counts);
            const double yResolution = static_cast<float>(spacing * 0.25f) * resolution;
            return {spacing, yResolution, yResolution > 0.0 ? RoundedRows(maxDistance / yResolution) : 0};
        }
        case 2:
        case 3: {
            const double yResolution = trigger.source.triggerSource == 2 ? trigger.external.ySpacing.value
                                                                         : trigger.software.ySpacing.value;
            return {0, yResolution, yResolution > 0.0 ? RoundedRows(maxDistance / yResolution) : 0};
        }
        default:
            return {0, 0.0, 0};
    }
}

CameraUtility::MeasureArea CameraUtility::CalMultiSensorMainCombinedMeasure() {
    using Area = setting::ActiveAreaSetting;
    setting::CoreSettingManager& core = setting::CoreSettingManager::Instance();
    auto lock = core.Lock();
    scan::CalMainMeasureRange::Rectangles rectangles;
    for (const auto& [sensor, roi] : core.ActiveAreaTable) {
        rectangles[sensor] = {roi.triples[Area::XStart][0].second, roi.triples[Area::ZStart][0].second,
                              roi.triples[Area::XExtent][0].second, roi.triples[Area::ZRange][0].second};
    }
    // Transformation: X, Y, Z offset, then the angles about X, Y, Z.
    scan::CalMainMeasureRange::Alignments alignments;
    for (const auto& [sensor, transformation] : core.SensorTransformationTable) {
        alignments.emplace_back(sensor,
                                std::make_tuple(transformation[4], transformation[0], transformation[2]));
    }
    scan::CalMainMeasureRange range;
    range.compute(alignments, rectangles);
    return range.area_;
}

}  // namespace Quorvane
