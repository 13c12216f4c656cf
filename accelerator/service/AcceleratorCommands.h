#pragma once

#include "accelerator/service/AcceleratorTypes.h"
#include "accelerator/service/Command.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Accelerator {

// Puts a sensor under acceleration, served through the accelerator's a_inf.
class AddAcceleratorCommand : public Command {
public:
    static constexpr const char* kGuid = "C7AB9ACE-8F3C-45A7-8C83-F1FE138E26CD";
    bool UnpackBody(const char* bytes, std::size_t count, std::size_t offset) override;
    std::shared_ptr<std::string> PackBody() const override;

    ANetworkInterface a_inf;
    std::string sn;
};

// Ends the acceleration of the sensor sn.
class RemoveAcceleratorCommand : public Command {
public:
    static constexpr const char* kGuid = "26A2968A-B5F9-44E1-B324-FC2B1D2B27BB";
    bool UnpackBody(const char* bytes, std::size_t count, std::size_t offset) override;
    std::shared_ptr<std::string> PackBody() const override;

    std::string sn;
};

struct FrontendEntry {
    std::string text_1;
    std::string text_2;
    std::string text_3;
};

// Built and read only; the manager never sends one.
class AcceleratorFrontendCommand : public Command {
public:
    static constexpr const char* kGuid = "19FF10F7-BD6C-4EED-B727-35AA256A9DE9";
    bool UnpackBody(const char* bytes, std::size_t count, std::size_t offset) override;
    std::shared_ptr<std::string> PackBody() const override;

    std::vector<FrontendEntry> first_list;
    std::vector<FrontendEntry> second_list;
    std::vector<FrontendEntry> third_list;
};

class GetVersionCommand : public Command {
public:
    static constexpr const char* kGuid = "DBF3E796-78A5-4240-8EDC-EB5FDE235AA1";
    bool UnpackBody(const char* bytes, std::size_t count, std::size_t offset) override;
    std::shared_ptr<std::string> PackBody() const override;
};

class VersionInfoCommand : public Command {
public:
    static constexpr const char* kGuid = "CA7CDA30-2B0E-3807-824D-3628BDC1BE9D";
    bool UnpackBody(const char* bytes, std::size_t count, std::size_t offset) override;
    std::shared_ptr<std::string> PackBody() const override;

    std::string version;
};

// The service's reply to every request; code 0 is success.
class RepCommand : public Command {
public:
    static constexpr const char* kGuid = "2D387335-D4A8-7937-ABDA-9F4ADD373FBE";
    bool UnpackBody(const char* bytes, std::size_t count, std::size_t offset) override;
    std::shared_ptr<std::string> PackBody() const override;

    std::int32_t code = 1;
    std::string message;
    std::shared_ptr<Command> payload;
    // False for a reply that is itself a payload: its own payload is not
    // decoded, so a chain of nested replies cannot recurse without end.
    bool read_payload = true;
};

// The liveness probe; any RepCommand answers it.
class HeartbeatCommand : public Command {
public:
    static constexpr const char* kGuid = "515CDF8D-44F0-2082-0B41-51F5FF213551";
    bool UnpackBody(const char* bytes, std::size_t count, std::size_t offset) override;
    std::shared_ptr<std::string> PackBody() const override;
};

}  // namespace Accelerator
