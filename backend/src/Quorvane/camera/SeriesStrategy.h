#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>

namespace Quorvane {

class RebuildSeriesStrategyImpl;

// Answers every per-series question of the backend. Exactly one exists per
// process, chosen from the serial number at start-up and never changed
// afterwards, so readers on any thread take no lock.
class SeriesStrategy {
public:
    // Row of the function-screen table: true screens the function out.
    using FuncScreenIndex = std::int32_t;
    struct GainRange {
        std::uint32_t minimum = 0;
        std::uint32_t maximum = 0;
    };
    struct LightSpotSetting {
        std::uint32_t width_min = 0;
        std::uint32_t width_max = 0;
        std::uint32_t rising_threshold = 0;
    };
    struct CmosSize {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };

    virtual ~SeriesStrategy();

    virtual bool GetIsSupportFpgaSample() const = 0;
    virtual std::uint32_t GetPointCloudBufferMaxBytes() const = 0;
    virtual std::uint8_t GetImageReverseMode() const = 0;
    virtual std::uint32_t GetProfileQueueCapacity() const = 0;
    virtual bool FlippingIsNeeded() const = 0;
    virtual std::int32_t GetDistortionMethod() const = 0;
    virtual GainRange GetGainRange() const = 0;
    virtual std::uint32_t GetDigitalPOTResolution() const = 0;
    virtual std::uint32_t GetDigitalPOTPosiDefault() const = 0;
    virtual LightSpotSetting GetDefaultLightSpotSetting() const = 0;
    virtual void InitFuncScreenTable() = 0;
    virtual bool IsExtBound();
    // Packed timing value: clocks per line in bits 16-31, lines added to the
    // rows in bits 8-15, lines added to the exposure in bits 0-7.
    virtual std::uint32_t GetTransferMaxFrameValue();
    virtual const CmosSize& GetCmosMaxSize() const = 0;
    virtual void InitRebuildSeriesStrategyImpl() = 0;

    // The table entry; an index without an entry throws std::out_of_range.
    bool IsFuncScreened(FuncScreenIndex index) const { return func_screen_table_.at(index); }

    std::string device_ser_num_;
    std::shared_ptr<RebuildSeriesStrategyImpl> rebuild_series_strategy_impl_;
    std::unordered_map<FuncScreenIndex, bool> func_screen_table_{
        {0, false}, {1, false}, {2, false}, {3, false}, {4, true}};

protected:
    // The first five characters of the serial number, or all of a shorter one.
    std::string ModelCode() const { return device_ser_num_.substr(0, 5); }
    void ScreenOut(std::initializer_list<FuncScreenIndex> indexes);
    void CreateFpgaRebuildImpl();
    void CreateArmRebuildImpl();
};

// The defaults that series 21, 22 and 23 keep.
class GeneralSeriesStrategy : public SeriesStrategy {
public:
    bool GetIsSupportFpgaSample() const override { return false; }
    std::uint32_t GetPointCloudBufferMaxBytes() const override { return 80000000; }
    std::uint8_t GetImageReverseMode() const override { return 3; }
    std::uint32_t GetProfileQueueCapacity() const override { return 1024; }
    bool FlippingIsNeeded() const override { return true; }
    std::int32_t GetDistortionMethod() const override { return 3; }
    GainRange GetGainRange() const override { return {0, 48}; }
    std::uint32_t GetDigitalPOTResolution() const override { return 1000; }
    std::uint32_t GetDigitalPOTPosiDefault() const override { return 800; }
    LightSpotSetting GetDefaultLightSpotSetting() const override { return {1, 128, 10}; }
    void InitRebuildSeriesStrategyImpl() override { CreateFpgaRebuildImpl(); }
};

// The processor-rebuild defaults of series 21 and 22.
class ArmRebuildGeneralSeriesStrategy : public GeneralSeriesStrategy {
public:
    std::uint32_t GetProfileQueueCapacity() const override { return 5120; }
    std::int32_t GetDistortionMethod() const override { return 1; }
    void InitRebuildSeriesStrategyImpl() override { CreateArmRebuildImpl(); }
};

}  // namespace Quorvane
