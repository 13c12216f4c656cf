/*
 * Declares the laser switch, whose constructor fixes line numbers and paths that Open() and
 * Close() then use for both lines through Switch().
 */
#pragma once

#include <string>

#include "stripcam/Devices/SysfsGpio.h"

namespace QuorvaneSDK {

// The laser, switched by two GPIO lines.
class Laser {
public:
    Laser();
    bool Open();
    bool Close();

private:
    bool Switch(const std::string& value, bool opening);

    SysfsGpio gpio_;
    std::string pin1_ = "907";
    std::string pin28_ = "934";
    std::string pin1_direction_;
    std::string pin28_direction_;
    std::string pin1_value_;
    std::string pin28_value_;
};

}  // namespace QuorvaneSDK
