#pragma once

#include <map>
#include <memory>
#include <string>

#include "stripcam/Simulation/SimFiles.h"
#include "stripcam/Simulation/SimGpio.h"
#include "stripcam/Simulation/SimHeadProfile.h"
#include "stripcam/Simulation/SimI2cBus.h"
#include "stripcam/Simulation/SimJournal.h"
#include "stripcam/Simulation/SimScene.h"
#include "stripcam/Simulation/SimSensorChips.h"
#include "stripcam/Simulation/SimSpiDevice.h"
#include "stripcam/Simulation/SimUioDevice.h"
#include "stripcam/Simulation/SimV4l2Device.h"
#include "stripcam/Simulation/SimulatedAcquisition.h"
#include "stripcam/Simulation/SimulatedFpga.h"
#include "stripcam/Simulation/SimulatedSystem.h"

namespace QuorvaneSDK::Simulation {

// The simulated sensor head: the FPGA register file and every device file
// the library opens, wired together. One per process, never destroyed.
class SimulatedHead {
public:
    static SimulatedHead& Instance();

    SimJournal& Journal() { return journal_; }
    SimulatedFpga& Fpga() { return fpga_; }
    SimulatedSystem& System() { return system_; }
    SimV4l2Device& VideoDevice() { return video0_; }
    SimV4l2Device& StripDevice() { return video1_; }
    SimI2cBus& I2cBus(int number) { return number == 0 ? i2c0_ : i2c1_; }
    SimSpiDevice& Spi(int bus) { return bus == 0 ? spi0_ : spi1_; }
    SimGpio& Gpio() { return gpio_; }
    SimUioDevice& ExternalTriggerInterrupt() { return uio0_; }
    SimUioDevice& DaInterrupt() { return uio1_; }
    SimTextFile& ZynqTemperatureRaw() { return zynq_temp_; }
    SimTextFile& ZynqmpTemperatureRaw() { return zynqmp_temp_; }
    SimTextFile& UdmaSyncFile(const std::string& name);
    SimUdmaBuf& UdmaBuf() { return udmabuf_; }
    SimWatchdog& Watchdog() { return watchdog_; }
    SimulatedAcquisition& Acquisition() { return acquisition_; }
    SimGmax2509Chip& Gmax2509() { return gmax2509_; }
    SimGsprintChip& Gsprint() { return gsprint_; }
    SimE2vChip& E2v() { return e2v_; }

    // Plays the head of this serial number (the default head for an unknown one), keeping the scene.
    void ConfigureForModel(const std::string& model);
    // Images this scene from now on.
    void SetScene(const SimScene& scene);

    // An edge on the external trigger input: sets the input level and raises
    // the trigger interrupt when it is enabled.
    bool ExternalTriggerEdge(bool level);
    // A DA value arrived: raises the DA interrupt when it is enabled.
    bool DaArrived();

private:
    SimulatedHead();
    // Puts the head's SPI sensor behind its SPI device.
    void ConnectSensor(const SimHeadProfile& profile);

    SimJournal journal_;
    SimulatedFpga fpga_{journal_};
    SimulatedSystem system_;
    SimV4l2Device video0_{"/dev/video0", journal_};
    SimV4l2Device video1_{"/dev/video1", journal_};
    SimI2cBus i2c0_{"/dev/i2c-0", journal_};
    SimI2cBus i2c1_{"/dev/i2c-1", journal_};
    SimSpiDevice spi0_{"/dev/spidev0.0", journal_};
    SimSpiDevice spi1_{"/dev/spidev1.0", journal_};
    SimGpio gpio_{journal_};
    SimUioDevice uio0_;
    SimUioDevice uio1_;
    SimTextFile zynq_temp_{"2500\n"};
    SimTextFile zynqmp_temp_{"40000\n"};
    std::map<std::string, std::unique_ptr<SimTextFile>> udma_sync_files_;
    SimUdmaBuf udmabuf_;
    SimWatchdog watchdog_{journal_};
    SimGmax2509Chip gmax2509_;
    SimGsprintChip gsprint_;
    SimE2vChip e2v_;
    SimulatedAcquisition acquisition_{fpga_, video0_, video1_, gpio_, i2c0_};
};

}  // namespace QuorvaneSDK::Simulation
