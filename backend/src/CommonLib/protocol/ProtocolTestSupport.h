/*
 * Scaffolding for tests of the output protocols: it supplies a job's tools, a protocol set for a
 * job key and a tool with chosen output values. ToolsInJob and ProtocolSetScope work by scope,
 * their constructors installing process-wide state and their destructors taking it down, so they
 * have to outlive the code under test that uses them. A test typically sets values on an
 * OutputsTool, hands it to ToolsInJob and reaches the protocols through ProtocolSetScope.
 */
#pragma once

#include "CommonLib/protocol/AnalogControlVisitor.h"
#include "CommonLib/protocol/DigitalControlVisitor.h"
#include "CommonLib/protocol/ProtocolManager.h"
#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "common/runtime/UUID.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Quorvane::outpro::testing {

// The running job's tools as the job manager would give them, for as long
// as the object lives.
class ToolsInJob {
public:
    explicit ToolsInJob(std::vector<std::shared_ptr<tools::Tool>> tools) : tools_(std::move(tools)) {
        tools::ToolJobAccess::Jobs jobs;
        // The callbacks hold this object's address, hence no copying, and return a copy of tools_
        // as it is at the time of the call, so later changes to it are seen.
        jobs.default_job_tools = [this] { return tools_; };
        jobs.default_job_tools_by_index = [this] { return tools_; };
        jobs.default_job_tool = [](const std::string&) { return nullptr; };
        jobs.job_tool_guids = [](const std::string&, std::unordered_set<std::string>&) { return false; };
        tools::ToolJobAccess::RegisterJobs(std::move(jobs));
    }
    // Runs before tools_ is destroyed, so no registered callback is left pointing at a dead
    // vector.
    ~ToolsInJob() { tools::ToolJobAccess::UnRegisterJobs(); }
    ToolsInJob(const ToolsInJob&) = delete;
    ToolsInJob& operator=(const ToolsInJob&) = delete;

    std::vector<std::shared_ptr<tools::Tool>> tools_;
};

// The protocol manager (started here unless it runs) with a fresh set of
// the eight protocols for the job key; the analog and digital outputs are
// stopped again at the end.
class ProtocolSetScope {
public:
    explicit ProtocolSetScope(const std::string& jobKey) {
        // A manager that was started and then destroyed counts as not running, so both states are
        // tested. One that already runs is borrowed and left running.
        own_ = !ProtocolManager::IsStartedUp() || ProtocolManager::IsDestroyed();
        if (own_) {
            ProtocolManager::StartUp();
        }
        ProtocolManager::Instance().SetCurrentKey(jobKey);
        ProtocolManager::Instance().InitProtocols();
    }
    ~ProtocolSetScope() {
        // The outputs stop while the manager still exists; shutting it down comes last.
        StopDigitalOutputs();
        StopAnalogOutput();
        if (own_) {
            ProtocolManager::ShutDown();
        }
    }
    ProtocolSetScope(const ProtocolSetScope&) = delete;
    ProtocolSetScope& operator=(const ProtocolSetScope&) = delete;

    template <class T>
    std::shared_ptr<T> Get(EProtocolType type, EThernetSubType subType) const {
        // Null when the pair is missing and also when its protocol is not a T.
        return std::dynamic_pointer_cast<T>(ProtocolManager::Instance().GetProtocol(type, subType));
    }

private:
    bool own_ = false;
};

// A tool whose numeric outputs carry the given IDs.
class OutputsTool : public tools::CommonProfileTool {
public:
    // Output k is named "out" plus k and carries ids[k]: IDs {7, 9} give out0 with 7 and out1 with
    // 9.
    OutputsTool(const std::string& name, const std::vector<std::uint64_t>& ids)
        : CommonProfileTool("FF2B4261-4CD2-453F-A197-DD67AD1935AF", utility::UUID::GenerateUUID(), 1) {
        SetName(name);
        for (std::uint32_t k = 0; k < ids.size(); ++k) {
            auto output = tools::ParameterUtility::MakeOutputParameter("out" + std::to_string(k));
            output->SetId(ids[k]);
            GetOutputParameters()[k] = output;
            // Value(k) looks the output up in the tool, so it must be stored there first.
            Value(k)->SetActive(true);
        }
    }
    // Computes nothing: the outputs keep what Set wrote.
    std::int32_t Vek(const ProfileGroup&, const ProfileGroup&) override { return 0; }

    std::shared_ptr<parameter::DoubleValueParameter> Value(std::uint32_t k) const {
        return std::dynamic_pointer_cast<parameter::DoubleValueParameter>(
            tools::ParameterUtility::GetOutputValueParameter(GetOutputParameters().at(k)));
    }
    void Set(std::uint32_t k, double value, bool decision, std::uint8_t validity = 0) {
        // Writes the number in place, inside the nested tuple that Value() exposes; validity and
        // decision go through their setters.
        std::get<1>(std::get<2>(Value(k)->Value())) = value;
        Value(k)->SetValid(validity);
        Value(k)->SetQualified(decision);
    }
};

}  // namespace Quorvane::outpro::testing
