#pragma once

#include "VelnorExport.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velnor {

class SdkControlClient;
class IControlInfoBase;
std::string EncodeControlMessage(const IControlInfoBase& control);

// One control request; each class names its control by a fixed GUID.
class VELNOR_SDK_EXPORT IControlInfoBase {
public:
    virtual ~IControlInfoBase() = default;

protected:
    virtual const char* GetGuid() const = 0;
    friend class SdkControlClient;
    friend std::string EncodeControlMessage(const IControlInfoBase& control);
};

#define VELNOR_CONTROL_CLASS(Name, Guid, ...)                 \
    class VELNOR_SDK_EXPORT Name : public IControlInfoBase {  \
    public:                                                   \
        __VA_ARGS__                                           \
    protected:                                                \
        const char* GetGuid() const override { return Guid; } \
    };

VELNOR_CONTROL_CLASS(PlayStateControl, "8D28F952-B56D-41D1-8940-EAFB8973E2A4", bool play = false;)
VELNOR_CONTROL_CLASS(SoftTriggerControl, "C69C166B-82DD-41E5-A260-CED99C4394C9", )
VELNOR_CONTROL_CLASS(SwitchJobControl, "C3B80598-D401-43CD-8623-E94D8FD324DF", std::uint64_t job_index = 0;)
VELNOR_CONTROL_CLASS(IOLevelSignalControl, "25D9BF2D-AE16-4605-8E6E-C0C569E719E7", std::uint64_t level = 0;)
VELNOR_CONTROL_CLASS(RebootSensorControl, "4C2B5E49-D179-4F3A-9502-50BA5BBE2CD6", )
VELNOR_CONTROL_CLASS(FramePeriodControl, "E9E329F1-E49A-4570-B002-5530215184FA", bool start = false;)
VELNOR_CONTROL_CLASS(LaserStateControl, "D027EB72-F1CB-482A-9BCE-A99F336F4BAD", std::uint8_t laser_state = 0;)
VELNOR_CONTROL_CLASS(CameraExposeControl, "4E7853AD-DCB5-4798-A9AC-418BFFD799DD",
                     std::uint32_t exposure = 100;)
VELNOR_CONTROL_CLASS(PointCloudLengthControl, "2D03142E-9DD8-DF11-7B86-187D8468775C", double length = 10.0;)
VELNOR_CONTROL_CLASS(ExtTriggerControl, "3FA21F0A-594D-410A-A346-CAD53CB514FF", bool enable = false;)
VELNOR_CONTROL_CLASS(ScanModeControl, "75589271-C2EA-4C55-A3C9-08789A0A1080", std::int32_t mode = 1;)
VELNOR_CONTROL_CLASS(ScanFPSControl, "79E3B2E9-0B22-4579-B875-C64FE8EA5220", float fps = 100.0f;)
VELNOR_CONTROL_CLASS(TriggerSourceControl, "CB1F9CDC-E24D-4953-A4FB-A0D0013BA08D", std::int32_t source = 0;)
VELNOR_CONTROL_CLASS(ScanRoiControl, "842E7DAB-7427-413A-ABBA-885EB35D40D4", std::int32_t selector = 0;
                     double roi[4] = {0, 0, 0, 0};)

#undef VELNOR_CONTROL_CLASS

// Source of the controls a control client sends.
class VELNOR_SDK_EXPORT IControlInfoMakerInterface {
public:
    virtual ~IControlInfoMakerInterface() = default;
    virtual std::unique_ptr<IControlInfoBase> make_control_info() = 0;
    // Asked instead of make_control_info on the first poll after connecting.
    virtual std::unique_ptr<IControlInfoBase> make_connected_control_info() = 0;
    // Told after every send attempt whether the control went out.
    virtual void control_send_result(bool sent) = 0;
};

// The SDK's version text, also the protocol version of every channel.
VELNOR_SDK_EXPORT const std::string& get_version();

}  // namespace velnor
