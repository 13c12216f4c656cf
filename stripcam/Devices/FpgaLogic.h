#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace QuorvaneSDK {

class CmosSensor;

using STATE = uint32_t;                 // 0 off, 1 on
using DigitalOutputChannel = uint32_t;  // 0 output 1, 1 output 2, 2 the DA path
using TriggerMode = uint32_t;           // 2 bits; as a delay standard: 1 ticks, 0 microseconds
using ExposureIndex = uint32_t;         // 0 to 4
using ReverseMode = uint32_t;           // 2 bits
using LaserMode = uint32_t;             // 1 bit
using DigitalOutputEvent = uint32_t;    // 2 bits
using DigitalOutputMode = uint32_t;     // 1 bit
using CameraSensorMode = uint32_t;
using CollectMode = uint32_t;  // 0 image, 1 strip
using StripSelectMode = uint32_t;
using SampleStrategy = uint32_t;
using ReadoutDriveMode = uint32_t;

// The FPGA's register map: camera, trigger, encoder, outputs, image pipeline
// and strip extraction. Every access goes through the fpga functions, one word
// at a time. Values that do not fit their register field are refused with a
// message; nothing spills into the neighbouring bits.
class FpgaLogic {
public:
    FpgaLogic();
    virtual ~FpgaLogic() = default;

    // Exposure block.
    virtual bool SetTRow(uint32_t value);
    virtual bool SetTGes(uint32_t value);
    bool SetCmosSensorWorkMode(CameraSensorMode mode);
    bool CameraReset();
    bool SetExpTime(ExposureIndex index, uint32_t time, float unit);
    uint32_t GetExpTime(ExposureIndex index);
    bool SetExposureNum(uint32_t count);
    bool SetExpNum(uint32_t count);
    uint32_t GetExpNum();
    bool SetExposureNumDelta(uint32_t delta);
    bool SetExpDelay();
    uint32_t GetExpDelay();
    uint32_t GetXtrigLostSta();
    bool SetCmosTimingControl(STATE a, STATE b);
    bool TriggerLostReset();
    bool SetLaserMode(LaserMode mode);
    uint32_t GetLaserMode();
    bool SetLaserOffsetTime(uint32_t microseconds);
    uint32_t GetFPGASeries();
    uint32_t GetFPGAVersion();
    int SetHDREnable(uint32_t value);
    uint32_t GetHDREnable();
    int SetHDRParam(double r1, double r2, double r3);
    uint32_t GetCmosMaxDrive();

    // Trigger block.
    bool SetCamTriPolarity(uint32_t value);
    bool SetCamResPolarity(uint32_t value);
    bool SetLasTriPolarity(uint32_t value);
    bool SetExtTriPolarity(uint32_t value);
    bool SetOutPolarity(DigitalOutputChannel channel, uint32_t value);
    uint32_t GetPolarity();
    bool SetTriMode(TriggerMode mode);
    uint32_t GetTriMode();
    bool SetDoorControlEn(STATE state);
    uint32_t GetDoorControlEn();
    bool ControlSoftwareTrigger();
    bool SetDelayEn(STATE state);
    uint32_t GetDelayEn();
    bool SetTriDelayStandard(TriggerMode standard);
    uint32_t GetTriDelayStandard();
    bool SetGlobalControl(STATE state);
    uint32_t GetGlobalControl();
    bool SetTriSpacing(uint32_t spacing);
    uint32_t GetTriSpacing();
    uint64_t GetTimerCounter();
    uint64_t GetXtrigStart();
    uint64_t GetEncoderCounter();
    uint32_t GetEncoderFreq();
    bool SetMasterConctrolID(uint32_t id);
    uint32_t GetMasterConctrolID();
    bool SetMasterState(STATE state);
    uint32_t GetMasterState();
    bool SetImageFilterSize(unsigned short width, unsigned short height);
    bool SetImageFilterThrs(unsigned short value);
    bool IntSignalOper();

    // Output block.
    bool SetOutWidth(DigitalOutputChannel channel, uint32_t width);
    uint32_t GetOutWidth(DigitalOutputChannel channel);
    bool SetOutEvent(DigitalOutputChannel channel, DigitalOutputEvent event);
    uint32_t GetOutEvent(DigitalOutputChannel channel);
    bool SetOutMode(DigitalOutputChannel channel, DigitalOutputMode mode);
    uint32_t GetOutMode(DigitalOutputChannel channel);
    bool SetOutDelayEn(DigitalOutputChannel channel, STATE state);
    uint32_t GetOutDelayEn(DigitalOutputChannel channel);
    bool DigitalOutputSWTrigger(DigitalOutputChannel channel);
    bool WRFifo(DigitalOutputChannel channel);
    bool SetDigitalOutputEnState(DigitalOutputChannel channel, STATE state);
    uint32_t GetDigitalOutputEnState(DigitalOutputChannel channel);
    bool SetExtTriDelayStandard(DigitalOutputChannel channel, TriggerMode standard);
    uint32_t GetExtTriDelayStandard(DigitalOutputChannel channel);
    bool SetOutDelay(DigitalOutputChannel channel, uint64_t delay);
    uint64_t GetOutDelay(DigitalOutputChannel channel);
    bool SetReverseMode(ReverseMode mode);
    uint32_t GetReverseMode();
    bool SetReverseDistance(uint32_t distance);
    std::pair<bool, uint32_t> GetReverseDistance();
    bool SetTriDelay(uint32_t delay);
    uint32_t GetTriDelay();
    bool SetExtinWidth(uint32_t value);
    uint32_t GetExtinWidth();
    bool DaIrqCtrl(STATE state);
    bool ExternalTriggerIrqCtrl(STATE state);
    bool SetDAOutputDelay(uint32_t delay);
    uint32_t GetDAOutputDelay();
    uint32_t GetOutLostSta(DigitalOutputChannel channel);
    uint32_t GetCommVerifyErrorSta();
    uint32_t GetExternalTriggerLevel();

    // Acquisition mode and stream routes.
    bool EnableCollectModeSignal();
    bool SetCollectMode(CollectMode mode);
    bool SetCollectMode2(CollectMode mode);
    uint64_t GetStripDelay();
    CollectMode GetCollectMode() const { return collect_mode_.load(); }

    // Strip extraction.
    bool SetRisThresholdValue(uint32_t value);
    uint32_t GetRisThresholdValue();
    bool SetStripWidthMin(uint32_t value);
    uint32_t GetStripWidthMin();
    bool SetStripWidthMax(uint32_t value);
    uint32_t GetStripWidthMax();
    bool SetImageSize(uint32_t width, uint32_t height);
    uint32_t GetImageWidth();
    uint32_t GetImageHeight();
    bool SetBaseThreshold(int value);
    bool SetStripSelectorImgWidth(unsigned short width);
    bool SetStripDataMode(StripSelectMode mode);
    uint32_t GetStripDataMode();
    std::optional<uint32_t> ReadStripDataMode();
    uint32_t GetCallbackLostNum();
    int ResetCallbackLostNum();

    // Image pipeline.
    bool ResetFrameID();
    bool SetImageReadoutParam(uint32_t start, uint32_t width, ReadoutDriveMode mode);
    int SetISPHeight(uint32_t height);
    int SetBinEnable(uint32_t value);
    int SetHotpixelEnable(uint32_t value);
    int SetImgFlippingEnable(uint32_t value);
    int SetObOffset(uint32_t value);
    int SetBriThresMax(uint32_t value);
    int SetBriThresMin(uint32_t value);
    int SetEnhanceEnable(uint32_t value);
    int SetEnhanceThresMax(uint32_t value);
    int SetEnhanceThresMin(uint32_t value);
    int SetEnhanceThresNum(uint32_t value);
    int SetEnhanceGain(uint32_t value);
    int SetMedianFilterEnable(uint32_t value);
    int SetErosionFilterEnable(uint32_t value);
    int SetErosionThresMax(uint32_t value);
    int SetErosionThresMin(uint32_t value);
    int SetErosionThresNum(uint32_t value);
    int SetErosionFilterStrategy(uint32_t value);
    int SetFpgaContinuous(uint32_t value);

    // Rebuild and strip memory.
    bool SetStripRebuildValue(void* record);
    bool SetMeasuringRange(uint32_t lower, uint32_t upper);
    bool SetRoiOffset(uint32_t x, uint32_t y);
    bool SetPLDriveMode(ReadoutDriveMode mode);
    bool SetSampleLightLineParam(int start_x, int step_x, int count_x, int step2, int count2);
    bool SetStripWriteMemMode(SampleStrategy mode);
    int SetBrFlag(uint32_t value);
    int SetContinuousFlag(uint32_t value);

    // Block addresses, fixed at construction from the series logic.
    struct Blocks {
        uint32_t exposure;
        uint32_t trigger;
        uint32_t image_route;
        uint32_t output;
        uint32_t strip_route;
        uint32_t strip_memory;
        uint32_t strip_threshold;
        uint32_t callback_lost;
        uint32_t image_filter;
        uint32_t rebuild;
        uint32_t strip_selector;
    };
    const Blocks& GetBlocks() const { return blocks_; }

protected:
    // Sets bits lsb to lsb + width - 1 of a word to the low bits of value.
    bool SetField(uint32_t block, uint32_t word, unsigned lsb, unsigned width, uint32_t value);
    // For fields whose value is ORed in whole: a value wider than the field
    // would spill into its neighbours, so it is refused with a message.
    bool OrField(uint32_t block, uint32_t word, unsigned lsb, unsigned width, uint32_t value,
                 const char* name);
    uint32_t GetField(uint32_t block, uint32_t word, unsigned lsb, unsigned width);
    // A filter setter whose value is ORed in: the write's result, 0 or -1; -1
    // also for a value that does not fit.
    int SetFilterField(uint32_t word, unsigned lsb, unsigned width, uint32_t value, const char* name);

private:
    bool Pulse(uint32_t block, uint32_t word, uint32_t bit, uint32_t also_clear = 0);
    bool WriteChecked(uint32_t block, uint32_t word, uint32_t value, const char* message);
    bool LoadImageFilter();
    int WriteIntensityCode();
    int SetReadoutModeBit(unsigned bit, uint32_t value, const char* name);
    static bool ValidChannel(DigitalOutputChannel channel, const char* message);
    uint32_t StripImageWidthFor(uint32_t width);
    uint32_t ReadoutUnits(uint32_t value);

    Blocks blocks_{};
    std::atomic<CollectMode> collect_mode_{1};
    std::mutex exposure_time_mutex_;
    std::map<ExposureIndex, uint32_t> exposure_times_;  // guarded by exposure_time_mutex_
    std::atomic<bool> intensity_flag_{false};
    std::atomic<bool> continuous_flag_{false};
};

// Series 23 to 25: TRow and TGes are 16-bit fields.
class FpgaLogic25 : public FpgaLogic {
public:
    bool SetTRow(uint32_t value) override;
    bool SetTGes(uint32_t value) override;
};

// A value given in microseconds as FPGA ticks of 20 ns; empty when it does not fit 32 bits.
std::optional<uint32_t> MicrosecondsToTicks(uint64_t microseconds);

}  // namespace QuorvaneSDK
