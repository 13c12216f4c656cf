/*
 * Turns each flag into true or false and recomputes the point size at once, so readers load one
 * finished value.
 */
#include "stripcam/SeriesLogic/StripParseProtocol.h"

namespace QuorvaneSDK {

void StripParseProtocol25Arm::SetBrFlag(unsigned int value) {
    br_flag_ = value != 0;
    Recompute();
}

void StripParseProtocol25Arm::SetCFlag(unsigned int value) {
    c_flag_ = value != 0;
    Recompute();
}

void StripParseProtocol25Arm::Recompute() {
    // The continuous flag decides first: with both set the size is 8, with the intensity flag
    // alone 4.
    bytes_per_point_ = c_flag_ ? 8 : (br_flag_ ? 4 : 2);
}

}  // namespace QuorvaneSDK
