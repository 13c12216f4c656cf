/*
 * Supplies the base class with the Zynq register access, stored series number 0 and its device
 * strings, and registers no notification callbacks.
 */
#include "stripcam/SeriesLogic/SeriesLogic21.h"

namespace QuorvaneSDK {

SeriesLogic21::SeriesLogic21()
    : SeriesLogic(std::make_shared<FpgaRegisterZynq>(), 0,
                  {"/dev/i2c-1", "/dev/i2c-1", "/dev/i2c-0", "907", "934", "961", "962", "963", "969"}) {}

}  // namespace QuorvaneSDK
