/*
 * Reduces regions, measuring areas and the factory area to one window form, with the region
 * overload reading the values.
 */
#include "Quorvane/route/control/CameraWindow.h"

#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/recon/ReConstructionLightLineManager.h"

namespace Quorvane::route {

CameraWindow CameraWindowOf(const setting::ActiveAreaSetting& region) {
    using Triple = setting::ActiveAreaSetting::Triple;
    // Of a triple's first entry the second member is the current value.
    const auto current = [&region](Triple triple) { return region.triples[triple][0].second; };
    // The order is the rectangle's own: both starts, then both sizes, not an end corner.
    return {current(Triple::XStart), current(Triple::ZStart), current(Triple::XExtent),
            current(Triple::ZRange)};
}

CameraWindow CameraWindowOf(const setting::MeasurementAreaSetting& area) {
    return CameraWindowOf(CameraUtility::GetROIValuesByMesausr(area));
}

CameraWindow FullRangeCameraWindow() {
    return CameraWindowOf(
        utility::Module<scan::ReConstructionLightLineManager>::Instance().GetFactoryMeasuringArea());
}

}  // namespace Quorvane::route
