/*
 * Keeps the stored region, drive mode and direction of a sensor in step with what its driver
 * accepted. Each setter saves the old values, stores the request, calls the driver's Impl method
 * and puts the old values back when that returns false. ResetAndReapplySettings runs the same
 * setters after a hardware reset.
 */
#include "stripcam/Devices/CmosSensor.h"

#include "stripcam/DeviceManager.h"
#include "stripcam/Devices/FpgaLogic.h"

namespace QuorvaneSDK {

CmosSensor::CmosSensor(CmosSensorModel model, std::pair<uint32_t, uint32_t> max_size)
    : model_(model),
      max_width_(max_size.first),
      max_height_(max_size.second),
      roi_height_(max_size.second),
      roi_width_(max_size.first) {}

bool CmosSensor::SetROI(unsigned left, unsigned top, unsigned width, unsigned height) {
    const uint32_t old_left = roi_left_, old_top = roi_top_, old_width = roi_width_, old_height = roi_height_;
    // Stored before the driver is called because a driver may read the region back through the
    // getters, as E2vFlash4k does to program the FPGA.
    roi_left_ = left;
    roi_top_ = top;
    roi_height_ = height;
    roi_width_ = width;
    if (SetROIImpl(left, top, width, height)) {
        return true;
    }
    roi_left_ = old_left;
    roi_top_ = old_top;
    roi_height_ = old_height;
    roi_width_ = old_width;
    return false;
}

bool CmosSensor::SetReadoutDriveMode(ReadoutDriveMode mode) {
    const ReadoutDriveMode old_mode = readout_drive_mode_;
    const uint32_t old_width = roi_width_, old_height = roi_height_;
    readout_drive_mode_ = mode;
    if (mode == 0) {
        SetRoiSize(max_width_, max_height_);
    } else if (mode == 17) {
        // Halves the largest image, not the current region: 4096 x 1080 becomes 2048 x 540
        // whatever was set before. Modes other than 0 and 17 keep the size.
        SetRoiSize(max_width_ / 2, max_height_ / 2);
    }
    if (SetReadoutDriveModeImpl(mode)) {
        return true;
    }
    readout_drive_mode_ = old_mode;
    SetRoiSize(old_width, old_height);
    return false;
}

bool CmosSensor::SetReadoutDriveDirection(ReadoutDriveDirection direction) {
    const ReadoutDriveDirection old_direction = readout_drive_direction_;
    readout_drive_direction_ = direction;
    if (SetReadoutDriveDirectionImpl(direction)) {
        return true;
    }
    readout_drive_direction_ = old_direction;
    return false;
}

bool CmosSensor::ResetAndReapplySettings(unsigned gain) {
    if (std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic()) {
        fpga->CameraReset();
    }
    // Copied before the start-up registers are loaded, so that whatever RegisterInitialize stores
    // cannot replace the settings to reapply.
    const unsigned left = GetRoiLeft(), top = GetRoiTop(), width = GetRoiWidth(), height = GetRoiHeight();
    const ReadoutDriveMode mode = GetReadoutDriveMode();
    const ReadoutDriveDirection direction = GetReadoutDriveDirection();
    if (!RegisterInitialize(0)) {
        return false;
    }
    const bool direction_set = SetReadoutDriveDirection(direction);
    const bool mode_set = SetReadoutDriveMode(mode);
    // Has to follow the drive mode, which overwrites the stored size in modes 0 and 17.
    const bool roi_set = SetROI(left, top, width, height);
    const bool gain_set = SetGain(gain);
    // The results are combined at the end so that one refused setting does not keep the later ones
    // from being applied.
    return direction_set && mode_set && roi_set && gain_set;
}

}  // namespace QuorvaneSDK
