#include "Quorvane/route/control/DesktopClientGuard.h"

#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/modules/DesktopClientRecord.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/FrontendReply.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>

namespace Quorvane::route {
namespace {

constexpr std::array<const char*, 4> kDesktopClientOnlyGuids = {
    "7D4B8F02-6C7D-4C8E-A3AF-FFBD4B5A39EE",  // reboot
    "858024C2-7D6D-4588-86BB-AB8EDE23D6D5",  // accelerated-sensor recovery
    "4666277B-4626-433E-AEB0-F80D5EB35001",  // network address
    "717A09BE-F503-4404-B99B-E58C79147277",  // upgrade service open and close
};

// The sender's name comes from the network: only its beginning is logged.
constexpr std::size_t kLoggedSenderChars = 64;

}  // namespace

bool AdmitDesktopRequest(const IStateNotify& request, const std::string& text) {
    const std::string guid = command::CmdUtility::GetCmdGuid(text).first;
    if (std::none_of(kDesktopClientOnlyGuids.begin(), kDesktopClientOnlyGuids.end(),
                     [&guid](const char* only) { return guid == only; })) {
        return true;
    }
    const auto* frontend = dynamic_cast<const FrontendRequstNotify*>(&request);
    const std::string sender = frontend != nullptr ? frontend->sender : std::string();
    if (DesktopClientRecord::IsClient(sender)) {
        return true;
    }
    const std::string reason = DesktopClientRecord::Current().empty()
                                   ? "no desktop program is connected to this sensor"
                                   : "only the desktop program connected to this sensor may ask this";
    spdlog::warn("desktop request {} from node \"{}\" refused: {}", guid,
                 sender.substr(0, kLoggedSenderChars), reason);
    if (const auto cmd = ReadCommandText(text)) {
        SendFrontendError(*cmd, cmd->run_time_guid, reason);
    } else {
        SendFrontendError(text, reason);
    }
    return false;
}

}  // namespace Quorvane::route
