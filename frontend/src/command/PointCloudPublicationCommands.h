#pragma once

// Publications of a point-cloud scan: the point clouds (passed on unread),
// the scan-period progress, the model matching's primitives and outputs and
// the debug list of external signal pulses.

#include "command/FramePeriodInfo.h"
#include "command/VekCommand.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::primitive {
class PrimitiveBatch;
}

namespace Quorvane::parameter {
class Parameter;
}

namespace Quorvane::command {

class CommandFactory;

// The common logic step: the envelope for a command not made for a
// publication; otherwise the publication of its kind is read.
class PointCloudPublicationCmd : public VekCommand {
public:
    void RunLogic() override;

protected:
    PointCloudPublicationCmd(const std::string& guid, const char* name, const char* description,
                             CommandObjectType::CommandState kind);
    virtual void ReadPublication(const std::string& /*publication*/) {}

private:
    CommandObjectType::CommandState kind_;
};

class ScanPointCloudTransmissionCmd : public PointCloudPublicationCmd {
public:
    static constexpr const char* kGuid = "41AF0E35-502E-4104-A845-503B05A00FE3";
    explicit ScanPointCloudTransmissionCmd(const std::string& guid = kGuid);
    void UpdateUI() override;
};

class ScanReGenPointCloundTransmissionCmd : public PointCloudPublicationCmd {
public:
    static constexpr const char* kGuid = "3063955D-EDF9-4BE1-A09A-8DCDD01E327D";
    explicit ScanReGenPointCloundTransmissionCmd(const std::string& guid = kGuid);
    void UpdateUI() override;
};

class ScanPointCloudProgressCmd : public PointCloudPublicationCmd {
public:
    static constexpr const char* kGuid = "79E0F769-5B28-402C-9331-2ACBBC2274C6";
    explicit ScanPointCloudProgressCmd(const std::string& guid = kGuid);
    void UpdateUI() override;

protected:
    void ReadPublication(const std::string& publication) override;

private:
    std::shared_ptr<FramePeriodInfo> period_;
};

class PointCloudModelMatchingCmd : public PointCloudPublicationCmd {
public:
    static constexpr const char* kGuid = "DDC185D0-B107-41A6-956D-D9C7B4BB6947";
    explicit PointCloudModelMatchingCmd(const std::string& guid = kGuid);
    ~PointCloudModelMatchingCmd() override;
    void UpdateUI() override;

protected:
    void ReadPublication(const std::string& publication) override;

private:
    std::string batch_text_;
    std::shared_ptr<primitive::PrimitiveBatch> batch_;
};

class PointCloudModelMatchingResultCmd : public PointCloudPublicationCmd {
public:
    static constexpr const char* kGuid = "2498B304-50DC-4E34-AE6F-3B5983A1659E";
    explicit PointCloudModelMatchingResultCmd(const std::string& guid = kGuid);
    void UpdateUI() override;

protected:
    void ReadPublication(const std::string& publication) override;

private:
    std::string result_text_;
    std::map<std::size_t, std::shared_ptr<parameter::Parameter>> outputs_;
};

class DebugExternalSignalCmd : public PointCloudPublicationCmd {
public:
    static constexpr const char* kGuid = "31BFFC18-1A0C-D22B-70AB-E29F3879AFD2";
    explicit DebugExternalSignalCmd(const std::string& guid = kGuid);
    void UpdateUI() override;

private:
    std::vector<DebugExternalSignalPulseTypePtr> pulses_;
};

void RegisterPointCloudPublicationCommands(CommandFactory& factory);

}  // namespace Quorvane::command
