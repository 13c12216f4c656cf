#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Quorvane {

class IModuleVisitor;
class IProtocolControlInfo;
class IStateNotify;

// The requests of the output protocols' workers to the hub: each builds its
// record, wraps it in a ProtocolClientRequstNotify, routes that to the hub
// and returns the record; callable from any thread, never waits. Throws the
// module error when the hub's module is not started or already gone.
namespace ProtocolUtility {

std::shared_ptr<IProtocolControlInfo> MakeProtocolPlayStateControlInfo(bool play);
std::shared_ptr<IProtocolControlInfo> MakeProtocolSwitchJobControlInfo(unsigned int jobIndex);
std::shared_ptr<IProtocolControlInfo> MakeProtocolPnetSetNameControlInfo(std::string stationName);

// The end of a protocol control visitor's work: posts the configuration-
// finished and all-stopped notifications it was asked for (clearing the
// latter); nothing while the hub is not running.
void NotifyVisitorDone(bool configFinished, bool& allStopped);
// Posts a visitor to its first module through the hub; nothing while the hub
// is not running.
void PostVisitor(std::shared_ptr<IModuleVisitor> visitor);

}  // namespace ProtocolUtility
}  // namespace Quorvane
