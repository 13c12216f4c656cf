#pragma once

// Commands of the settings that steer the sensor as a whole: play state and
// recorded data, job state, scan mode, motion calibration and the matrix
// edit. The logic step reads the sensor's answer (type-checked; an answer
// that cannot be read is logged and nothing of it is applied), the GUI step
// writes it into the models and tells the views what to show.

#include "command/ResultReadingCommand.h"

#include <cstdint>
#include <string>

namespace Quorvane::command {

class CommandFactory;

// Play state and the removal of recorded data share their text and GUI step.
class PlayStateCmd : public ResultReadingCommand {
public:
    static constexpr const char* kGuid = "33F4DBEE-0F49-4981-9AFA-02FEB88BA8B7";
    explicit PlayStateCmd(const std::string& guid = kGuid);
    void SetPlayState(std::string text) { play_state_ = std::move(text); }
    const std::string& GetPlayState() const { return play_state_; }
    // Also runs for a play state the sensor published by itself.
    void RunLogic() override;
    void UpdateUI() override;

protected:
    PlayStateCmd(const std::string& guid, std::int32_t group, const char* name);
    void WriteRequestKeys(Json::Value& value) const override;
    bool ReadResult(const Json::Value& result) override;

    std::string play_state_;
};

class RemovePlayRecordDataCmd : public PlayStateCmd {
public:
    static constexpr const char* kGuid = "C316FB25-BE01-4D27-8211-7785E58B2C48";
    explicit RemovePlayRecordDataCmd(const std::string& guid = kGuid);
    void RunLogic() override;
};

class JobStateCmd : public ResultReadingCommand {
public:
    static constexpr const char* kGuid = "9E9865B5-3303-4B69-AD0D-22645655231D";
    explicit JobStateCmd(const std::string& guid = kGuid);
    void SetJobState(std::string text) { job_state_ = std::move(text); }
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;
    bool ReadResult(const Json::Value& result) override;

private:
    std::string job_state_;
};

class ScanModelCmd : public ResultReadingCommand {
public:
    static constexpr const char* kGuid = "3A88AEAC-1308-4C4B-8E8E-8BD25CA337E7";
    explicit ScanModelCmd(const std::string& guid = kGuid);
    void SetScanModel(std::string text) { scan_model_ = std::move(text); }
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;
    bool ReadResult(const Json::Value& result) override;

private:
    std::string scan_model_;
    std::string parameter_text_;
    std::string show_setting_;
};

class MotionCalibrationCmd : public ResultReadingCommand {
public:
    static constexpr const char* kGuid = "470D6737-2DD2-4064-B76D-D648BD766E58";
    explicit MotionCalibrationCmd(const std::string& guid = kGuid);
    void SetSpeed(double speed) { speed_ = speed; }
    void SetResolution(double resolution) { resolution_ = resolution; }
    void SetGlobalSetting(bool global) { global_setting_ = global; }
    void SetModifyType(std::int32_t type) { modify_type_ = type; }
    void SetCalibratePulseCount(bool on) { cal_pulse_count_ = on; }
    void SetResetPulseCount(bool on) { reset_pulse_count_ = on; }
    std::uint64_t GetPulseCount() const { return pulse_count_; }
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;
    bool ReadResult(const Json::Value& result) override;

private:
    double speed_ = 0;
    double resolution_ = 0;
    bool global_setting_ = true;
    std::int32_t modify_type_ = -1;
    bool cal_pulse_count_ = false;
    bool reset_pulse_count_ = false;
    std::string parameter_text_;
    std::uint64_t pulse_count_ = 0;
};

class MatrixEditCmd : public ResultReadingCommand {
public:
    static constexpr const char* kGuid = "83FC654B-1719-4441-B0F4-611C1422C8C0";
    explicit MatrixEditCmd(const std::string& guid = kGuid);
    void SetParameterText(std::string text) { parameter_text_ = std::move(text); }
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;
    bool ReadResult(const Json::Value& result) override;

private:
    std::string parameter_text_;
    std::string job_text_;
    bool removed_job_ = false;
};

void RegisterPlayJobCommands(CommandFactory& factory);

}  // namespace Quorvane::command
