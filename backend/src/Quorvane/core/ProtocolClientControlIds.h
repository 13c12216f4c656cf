#pragma once

// The controls a machine controller's request through an output protocol is
// carried out by: start/stop, the PROFINET station name and the job switch.
// The same GUIDs name the SDK's requests for them, so the SDK control ids
// and the protocol requests take them from here, and never drift apart.
namespace Quorvane::protocol_client {

inline constexpr const char* kPlayStateControlId = "8D28F952-B56D-41D1-8940-EAFB8973E2A4";
inline constexpr const char* kPnetSetNameControlId = "5D37B788-2E48-4B82-906F-1CD34384F8DA";
inline constexpr const char* kSwitchJobControlId = "C3B80598-D401-43CD-8623-E94D8FD324DF";

inline constexpr const char* kControlIds[] = {kPlayStateControlId, kPnetSetNameControlId, kSwitchJobControlId};

}  // namespace Quorvane::protocol_client
