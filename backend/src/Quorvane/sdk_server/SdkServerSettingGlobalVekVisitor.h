#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/core/IStateNotify.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace Quorvane {

// The SDK server switches and ports as the desktop program sets them.
struct SdkServerSettingValues {
    bool server_enable = false;
    bool measure_data_enable = false;
    bool scan_data_enable = false;
    std::uint32_t notify_port = 10063;
    std::uint32_t data_port = 10062;
    std::uint32_t control_port = 10061;
};

// Reports the SDK server settings in effect to the route, for the control
// that posted the request (control_id_), and why the request was not
// applied (failure_, empty when it was).
class SdkServerSettingVekNoteify : public IStateNotify {
public:
    static const std::string sdk_server_setting_notify_name_;
    explicit SdkServerSettingVekNoteify(const SdkServerSettingValues& values, std::string controlId = {},
                                        std::string failure = {})
        : IStateNotify(sdk_server_setting_notify_name_),
          values_(values),
          control_id_(std::move(controlId)),
          failure_(std::move(failure)) {}
    SdkServerSettingValues values_;
    std::string control_id_;
    std::string failure_;
};

// Applies an SDK server settings request: in the core module the ports (when
// they are valid) and the switches, re-creating the servers on the new
// ports, and keeps them in the project, which then counts as unsaved; in the
// logic module it reports what is in effect: the ports the servers really
// listen on, or the configured ones while they are off. A request with
// invalid ports changes nothing and reports the settings in effect with the
// reason; so does a visitor that fails or is dropped before the core module.
class SdkServerSettingGlobalVekVisitor : public IModuleVisitor {
public:
    explicit SdkServerSettingGlobalVekVisitor(const SdkServerSettingValues& requested,
                                              std::string controlId = {});

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;
    void OnDropped() override;

    const SdkServerSettingValues& Requested() const { return requested_; }
    const SdkServerSettingValues& Applied() const { return applied_; }

protected:
    virtual void Post(const std::shared_ptr<IStateNotify>& notify);

private:
    void ApplyInCore();
    void Report();

    void StoreInProject() const;

    SdkServerSettingValues requested_;
    SdkServerSettingValues applied_;
    std::string control_id_;
    std::string failure_;
    bool applied_in_core_ = false;
    bool reported_ = false;
};

}  // namespace Quorvane
