#pragma once

// Scan setting commands: a scan parameter model (or a panel) sends one of
// these when the user changes a setting; the sensor answers with the models
// it changed, which the GUI step writes back into the scan models. All are
// exclusive: while one is pending, the editors refuse further changes.

#include "command/CommandSteps.h"
#include "command/VekCommand.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace Quorvane::command {

class ScanSettingCommand : public VekCommand {
public:
    bool ConvertToJsonValue(Json::Value& value) const override;
    void RunLogic() override;
    void UpdateUI() override;

    // The current job's GUID the sender names; kept beside the request, not written into it.
    void SetJobGuid(std::string guid) { job_guid_ = std::move(guid); }
    const std::string& GetJobGuid() const { return job_guid_; }
    // The model whose edit this sends: a refusal that brings no models back
    // shows that model's stored values again, with the reason.
    void SetSenderModelGuid(std::string guid) { sender_model_guid_ = std::move(guid); }

    // How the GUI step reads the reply.
    struct Form {
        const char* reply_key = "ret_param_serialize_string";
        // The walk is followed by clearing the saved flag and SensorParamChanged.
        bool marks_changed = true;
        ModelWalkOptions walk;
    };

protected:
    ScanSettingCommand(std::string guid, std::int32_t group, std::string name, std::string description,
                       Form form);

    virtual void WriteRequestKeys(Json::Value& value) const = 0;
    // Around the walk, with the parsed text of the reply key.
    virtual void BeforeWalk(const Json::Value& text);
    virtual void AfterWalk(const Json::Value& text);
    // The common step: the reply key's text, its "models" walked, the hooks;
    // the number of models applied.
    std::size_t ApplyModelsReply();
    // After a refusal that applied no model: the sender's model shows its
    // stored values again (UpdateScanSetting) and the hub names the reason.
    void ShowSenderModelAgain(std::size_t applied);

    Form form_;
    std::string job_guid_;
    std::string sender_model_guid_;
};

// The commands that carry a scan model's JSON text under one request key.
class ParameterTextCommand : public ScanSettingCommand {
public:
    void SetParameterText(std::string text) { parameter_text_ = std::move(text); }
    const std::string& GetParameterText() const { return parameter_text_; }

protected:
    ParameterTextCommand(std::string guid, std::int32_t group, std::string name, std::string description,
                         const char* requestKey, Form form);
    void WriteRequestKeys(Json::Value& value) const override;

    std::string parameter_text_;
    const char* request_key_;
};

class ModifyScanSettingCmd : public ParameterTextCommand {
public:
    static constexpr const char* kGuid = "26C146DC-FF2D-46BC-B98D-89F2D42E5EF5";
    explicit ModifyScanSettingCmd(const std::string& guid = kGuid);
};

class FilterDataCmd : public ParameterTextCommand {
public:
    static constexpr const char* kGuid = "F0E0FE73-E1D1-43BE-91EE-97F6B470E32D";
    explicit FilterDataCmd(const std::string& guid = kGuid);
};

class ScanUniformCmd : public ScanSettingCommand {
public:
    static constexpr const char* kGuid = "80A48924-29CD-41D9-AD22-479E78280B33";
    explicit ScanUniformCmd(const std::string& guid = kGuid);
    void SetUniform(bool uniform) { uniform_ = uniform; }
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    bool uniform_ = true;
};

class ScanCollectIntensityCmd : public ScanSettingCommand {
public:
    static constexpr const char* kGuid = "D948B2AB-58DD-4A7A-8BE0-B15459793DBC";
    explicit ScanCollectIntensityCmd(const std::string& guid = kGuid);
    void SetCollectIntensity(bool collect) { collect_ = collect; }

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    bool collect_ = true;
};

class ScanExposureCmd : public ParameterTextCommand {
public:
    static constexpr const char* kGuid = "70189C4C-310C-4336-B97A-84F860D2CEA1";
    explicit ScanExposureCmd(const std::string& guid = kGuid);

protected:
    void AfterWalk(const Json::Value& text) override;
};

class ScanPartMatchingCmd : public ParameterTextCommand {
public:
    static constexpr const char* kGuid = "2692005D-7A49-4054-BB9A-028B9AD7B9B3";
    explicit ScanPartMatchingCmd(const std::string& guid = kGuid);
    // The envelope, then "part_matching_param_serialize_string"; false without it.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    const std::string& GetReplyParameterText() const { return reply_parameter_text_; }

private:
    std::string reply_parameter_text_;
};

class ScanAdvanceCmd : public ScanSettingCommand {
public:
    static constexpr const char* kGuid = "8ED26D98-EF45-4556-92BF-CFEC2AC311D9";
    explicit ScanAdvanceCmd(const std::string& guid = kGuid);
    void SetValues(std::int32_t materialType, std::int32_t spotThreshold, std::int32_t spotWidthMax,
                   std::int32_t spotSelection, std::int32_t spotWidthMin);

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    std::int32_t material_type_ = 0;
    std::int32_t spot_threshold_ = 10;
    std::int32_t spot_width_max_ = 128;
    std::int32_t spot_selection_ = 0;
    std::int32_t spot_width_min_ = 1;
};

class ScanSolutionCmd : public ScanSettingCommand {
public:
    static constexpr const char* kGuid = "67D76724-9620-47F3-BC60-C6076DCDEFD9";
    explicit ScanSolutionCmd(const std::string& guid = kGuid);
    void SetSolution(float solution) { solution_ = solution; }

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    float solution_ = 0.05f;
};

class SubSamplingCmd : public ScanSettingCommand {
public:
    static constexpr const char* kGuid = "6E78DA75-BDBA-473F-A8B2-7D94CA18AB8D";
    explicit SubSamplingCmd(const std::string& guid = kGuid);
    void SetSubSampling(bool state) { state_ = state; }

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    bool state_ = false;
};

class ScanTriggerSourceCmd : public ParameterTextCommand {
public:
    static constexpr const char* kGuid = "492BC3FC-9212-4772-B811-5313B8DD35A9";
    explicit ScanTriggerSourceCmd(const std::string& guid = kGuid);
};

// A moving alignment runs for a while on the sensor, which sends progress
// messages and a final one for the same command; the command stays pending
// (and keeps the exclusive channel) until the final message is applied.
class ScanAlignmentCmd : public ParameterTextCommand {
public:
    static constexpr const char* kGuid = "50303EF1-633D-4CD5-A58F-91B4AD1651B0";
    explicit ScanAlignmentCmd(const std::string& guid = kGuid);
    // The cancel request carries "cancel_moving_align_vek" and no parameter text.
    void SetCancel(bool cancel) { cancel_ = cancel; }
    void RunLogic() override;
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    // Applies one message; true when it was the final one.
    bool ApplyMessage(const Json::Value& message);
    void ShowNotice(const Json::Value& message);

    bool cancel_ = false;
    // Result messages the logic step has handed to the GUI step (logic thread only).
    std::size_t results_handed_ = 0;
};

class ScanTransformCmd : public ScanSettingCommand {
public:
    static constexpr const char* kGuid = "D2125F5A-4A3C-4542-88AD-B08F1EDE985B";
    explicit ScanTransformCmd(const std::string& guid = kGuid);
    void SetTransform(const std::array<float, 6>& values) { transform_ = values; }

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    std::array<float, 6> transform_{};
};

class ScanROICmd : public ScanSettingCommand {
public:
    static constexpr const char* kGuid = "B183769F-7D8F-49C4-A6AC-CC234713A50F";
    explicit ScanROICmd(const std::string& guid = kGuid);
    // In the order of "roi_values".
    void SetRoiValues(const std::array<float, 12>& values) { roi_values_ = values; }
    void SetRoiOperationType(std::int32_t type) { roi_operation_type_ = type; }

protected:
    void WriteRequestKeys(Json::Value& value) const override;
    void AfterWalk(const Json::Value& text) override;

private:
    std::array<float, 12> roi_values_{};
    std::int32_t roi_operation_type_ = 0;
};

class MulitExposureActiveIndexCmd : public ScanSettingCommand {
public:
    static constexpr const char* kGuid = "6EE49424-FE5C-4785-8649-44F67A221375";
    explicit MulitExposureActiveIndexCmd(const std::string& guid = kGuid);
    void SetActiveIndex(std::int32_t index) { active_index_ = index; }

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    std::int32_t active_index_ = 0;
};

class ScanPointCloudGenCmd : public ParameterTextCommand {
public:
    static constexpr const char* kGuid = "BFE87D3A-88AA-4933-A520-724E62E09A0D";
    explicit ScanPointCloudGenCmd(const std::string& guid = kGuid);

protected:
    void BeforeWalk(const Json::Value& text) override;
};

class ScanPartDetectionCmd : public ParameterTextCommand {
public:
    static constexpr const char* kGuid = "FAC872FA-D6CC-4402-8DCA-AB7B1066F08F";
    explicit ScanPartDetectionCmd(const std::string& guid = kGuid);
};

class ScanHDRCmd : public ParameterTextCommand {
public:
    static constexpr const char* kGuid = "0F639B05-9480-4904-BA7C-C151AE4C1430";
    explicit ScanHDRCmd(const std::string& guid = kGuid);
};

class CommandFactory;
void RegisterScanSettingCommands(CommandFactory& factory);

}  // namespace Quorvane::command
