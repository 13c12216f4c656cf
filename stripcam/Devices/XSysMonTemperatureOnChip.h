#pragma once

#include <optional>
#include <string>

namespace QuorvaneSDK {

// The processor's on-chip temperature, read from the IIO raw-value file.
class XSysMonTemperatureOnChip {
public:
    virtual ~XSysMonTemperatureOnChip() = default;
    // Degrees Celsius; the value for a raw reading of 0 when the file cannot be read.
    virtual float GetTemp();
    // Degrees Celsius, or empty when the file cannot be read: the reading and the error apart.
    std::optional<float> ReadTemp();
    const std::string& GetPath() const { return path_; }

protected:
    XSysMonTemperatureOnChip(std::string path, double scale, int bits, double offset)
        : path_(std::move(path)), scale_(scale), bits_(bits), offset_(offset) {}

private:
    float Celsius(unsigned long raw) const;

    std::string path_;
    double scale_;
    int bits_;
    double offset_;
};

// Zynq XADC, 12-bit code.
class ZynqTemp : public XSysMonTemperatureOnChip {
public:
    ZynqTemp()
        : XSysMonTemperatureOnChip("/sys/devices/soc0/amba/f8007100.adc/iio:device0/in_temp0_raw", 503.975,
                                   12, -273.15) {}
};

// Zynq UltraScale+ SYSMON, 16-bit code.
class ZynqmpTemp : public XSysMonTemperatureOnChip {
public:
    ZynqmpTemp()
        : XSysMonTemperatureOnChip("/sys/bus/iio/devices/iio:device0/in_temp0_ps_temp_raw", 509.314, 16,
                                   -280.23) {}
};

// Placeholder of the one-wire sensor: no reading.
int ReadTemperatureSensor18b20();

}  // namespace QuorvaneSDK
