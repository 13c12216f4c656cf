#include "stripcam/Simulation/SimulatedHead.h"

#include <algorithm>

#include "common/series/SeriesModelTable.h"

#include "stripcam/SeriesLogic/FpgaRegister.h"

namespace QuorvaneSDK::Simulation {
namespace {

constexpr uint16_t kImxSensorAddress = 0x10;
constexpr uint16_t kImx273Address = 0x36;
constexpr uint16_t kAd5175Address = 0x2F;
constexpr uint16_t kTpl0401bAddress = 0x3E;
constexpr uint16_t kDaChipAddress = 0x60;
constexpr uint16_t kEepromLowAddress = 0x50;
constexpr uint16_t kEepromHighAddress = 0x51;
const char* const kUdmaSyncFiles[] = {"sync_offset",  "sync_size",       "sync_direction",
                                      "sync_for_cpu", "sync_for_device", "sync_mode"};
const std::string kUdmaSysfs = "/sys/class/u-dma-buf/udmabuf0/";

void AddCommonChips(SimI2cBus& bus) {
    bus.AddChip(kAd5175Address, std::make_shared<SimI2cChip>(0));
    bus.AddChip(kTpl0401bAddress, std::make_shared<SimI2cChip>(0));
    bus.AddChip(kDaChipAddress, std::make_shared<SimI2cChip>(0));
}

}  // namespace

SimulatedHead& SimulatedHead::Instance() {
    static SimulatedHead* head = new SimulatedHead();  // library threads may use it while the process exits
    return *head;
}

SimulatedHead::SimulatedHead()
    : uio0_("/dev/uio0", journal_, [this] { return fpga_.ExternalTriggerInterruptEnabled(); }),
      uio1_("/dev/uio1", journal_, [this] { return fpga_.DaInterruptEnabled(); }) {
    // Sony sensors and the EEPROM sit on i2c-0; the potentiometers and the DA
    // chip are on i2c-1 for series 21 and 22 and on i2c-0 for the others.
    i2c0_.AddChip(kImxSensorAddress, std::make_shared<SimI2cChip>(2));
    i2c0_.AddChip(kImx273Address, std::make_shared<SimI2cChip>(2));
    i2c0_.AddChip(kEepromLowAddress, std::make_shared<SimI2cChip>(1));
    i2c0_.AddChip(kEepromHighAddress, std::make_shared<SimI2cChip>(1));
    AddCommonChips(i2c0_);
    AddCommonChips(i2c1_);

    system_.AddDevice("/dev/video0", &video0_);
    system_.AddDevice("/dev/video1", &video1_);
    system_.AddDevice("/dev/i2c-0", &i2c0_);
    system_.AddDevice("/dev/i2c-1", &i2c1_);
    system_.AddDevice("/dev/spidev0.0", &spi0_);
    system_.AddDevice("/dev/spidev1.0", &spi1_);
    system_.AddDevice("/sys/class/gpio/", &gpio_);
    system_.AddDevice("/dev/uio0", &uio0_);
    system_.AddDevice("/dev/uio1", &uio1_);
    system_.AddDevice("/sys/devices/soc0/amba/f8007100.adc/iio:device0/in_temp0_raw", &zynq_temp_);
    system_.AddDevice("/sys/bus/iio/devices/iio:device0/in_temp0_ps_temp_raw", &zynqmp_temp_);
    system_.AddDevice("/dev/udmabuf0", &udmabuf_);
    for (const char* name : kUdmaSyncFiles) {
        auto file = std::make_unique<SimTextFile>();
        system_.AddDevice(kUdmaSysfs + name, file.get());
        udma_sync_files_[name] = std::move(file);
    }
    system_.AddDevice("/dev/watchdog", &watchdog_);
    const SimHeadProfile profile = SimHeadProfile::ForModel(Quorvane::series::kDefaultSimulatedModel);
    ConnectSensor(profile);
    acquisition_.Configure(profile, SimScene::FromEnvironment());
}

void SimulatedHead::ConfigureForModel(const std::string& model) {
    const SimHeadProfile profile = SimHeadProfile::ForModel(model);
    ConnectSensor(profile);
    acquisition_.Configure(profile, acquisition_.Scene());
}

void SimulatedHead::ConnectSensor(const SimHeadProfile& profile) {
    auto decoder = [](SimSpiSensorChip& chip) {
        return [&chip](const uint8_t* tx, uint8_t* rx, size_t length) { chip.Transfer(tx, rx, length); };
    };
    spi0_.SetDecoder(decoder(e2v_));
    if (profile.sensor == SimHeadProfile::Sensor::kGsprint6502bsi) {
        spi1_.SetDecoder(decoder(gsprint_));
    } else {
        spi1_.SetDecoder(decoder(gmax2509_));
    }
}

void SimulatedHead::SetScene(const SimScene& scene) {
    acquisition_.Configure(acquisition_.Profile(), scene);
}

SimTextFile& SimulatedHead::UdmaSyncFile(const std::string& name) {
    return *udma_sync_files_.at(name);
}

bool SimulatedHead::ExternalTriggerEdge(bool level) {
    for (uint32_t image_base : {FpgaRegisterZynq::kImageBase, FpgaRegisterZynqMp::kImageBase}) {
        const uint32_t output = image_base + FpgaRegister::kOutputOffset;
        fpga_.Poke(output, 15, (fpga_.Peek(output, 15) & ~1u) | (level ? 1u : 0u));
    }
    if (level) {
        acquisition_.ExternalEdge(fpga_.TimerTicks());
    }
    return uio0_.Raise();
}

bool SimulatedHead::DaArrived() {
    return uio1_.Raise();
}

}  // namespace QuorvaneSDK::Simulation
