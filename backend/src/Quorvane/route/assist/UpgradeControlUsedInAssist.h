#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/AssistControlBase.h"

#include <cstdint>
#include <string>

namespace Quorvane {

// Whether this assist sensor's upgrade server is in the state the main
// sensor asked for; the answer carries it as "vek_result".
class UpgradeAssistVekNotify : public AssistStepNotify {
public:
    UpgradeAssistVekNotify(std::string controlId, bool result, std::string why = {});
    bool result;
};

// Opens (1) or closes (2) this assist sensor's upgrade server in the logic
// module, introducing the server as an assist sensor with this sensor's id.
class UpgradeAssistVekVisitor : public IModuleVisitor {
public:
    // The client address is the desktop program's that the main sensor forwarded.
    UpgradeAssistVekVisitor(std::string ownDeviceId, std::int32_t action, std::string controlId,
                            std::string clientAddress = {});

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
    void OnDropped() override;

private:
    void Report(bool result, std::string failure);

    std::string own_device_id_;
    std::int32_t action_;
    std::string control_id_;
    std::string client_address_;
    bool reported_ = false;
};

namespace route {

// The main sensor's upgrade open or close, carried out on this assist sensor.
class UpgradeControlUsedInAssist final : public AssistControlBase {
public:
    explicit UpgradeControlUsedInAssist(const std::string& ownDeviceId);

    static const std::string upgrade_assist_vek_notify_;

    // The answer's "ext_str": {"vek_result": result}.
    static std::string ResultText(bool result);

protected:
    std::string StartWork() override;
};

}  // namespace route
}  // namespace Quorvane
