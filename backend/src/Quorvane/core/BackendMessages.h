#pragma once

// The backend's CAF vocabulary. CAF 0.17 limits an atom's text to ten
// characters, so each atom keeps its C++ name and gets a short unique text.

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/core/IStateNotify.h"
#include "Quorvane/core/SensorLayoutInfoType.h"

#include <caf/allowed_unsafe_message_type.hpp>
#include <caf/atom.hpp>
#include <caf/type_id.hpp>

#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace Quorvane {
namespace scan {
class ProfileData;
}
class SensorFrameProfileData;

using StateNotifySharePtr = std::shared_ptr<IStateNotify>;
using IModuleVisitorSharedPtr = std::shared_ptr<IModuleVisitor>;
using CommonNetMsgPtr = std::shared_ptr<std::string>;
using SensorFrameMsgPtr = std::shared_ptr<SensorFrameProfileData>;
// Frame number, time stamp, encoder value.
using FrameKeyType = std::tuple<std::uint64_t, std::uint64_t, std::int64_t>;
using MatchedProfileType =
    std::pair<FrameKeyType, std::unordered_map<std::string, std::tuple<std::uint32_t, std::uint32_t,
                                                                       std::shared_ptr<scan::ProfileData>>>>;
using MatchedProfileTypePtr = std::shared_ptr<MatchedProfileType>;
}  // namespace Quorvane

CAF_BEGIN_TYPE_ID_BLOCK(quorvane_backend, 200)

CAF_ADD_ATOM(quorvane_backend, Quorvane, try_init_state, "tryinit")
CAF_ADD_ATOM(quorvane_backend, Quorvane, switch_to_hand_shake_state, "swhand")
CAF_ADD_ATOM(quorvane_backend, Quorvane, switch_to_job_sync_state, "swjobsync")
CAF_ADD_ATOM(quorvane_backend, Quorvane, init_run_time_actor, "initrtact")
CAF_ADD_ATOM(quorvane_backend, Quorvane, switch_run_time_state, "swruntime")
CAF_ADD_ATOM(quorvane_backend, Quorvane, request_exit_route_module, "reqexit")
CAF_ADD_ATOM(quorvane_backend, Quorvane, backend_pub_to_frontend, "pubfront")
CAF_ADD_ATOM(quorvane_backend, Quorvane, assist_send_profile_to_main_backend, "assistprof")
CAF_ADD_ATOM(quorvane_backend, Quorvane, assist_request_to_main_backend, "assistreq")
CAF_ADD_ATOM(quorvane_backend, Quorvane, main_request_to_frontend, "mainreqfe")
CAF_ADD_ATOM(quorvane_backend, Quorvane, backend_pub_to_frontend_pack, "pubpack")
CAF_ADD_ATOM(quorvane_backend, Quorvane, backend_pub_to_frontend_json, "pubjson")
CAF_ADD_ATOM(quorvane_backend, Quorvane, main_backend_to_other_backend_json, "mainother")
CAF_ADD_ATOM(quorvane_backend, Quorvane, init_module_visitor, "initvisit")
CAF_ADD_ATOM(quorvane_backend, Quorvane, continue_module_visitor, "contvisit")

CAF_ADD_TYPE_ID(quorvane_backend, (Quorvane::StateNotifySharePtr))
CAF_ADD_TYPE_ID(quorvane_backend, (Quorvane::SensorLayoutInfoType))
CAF_ADD_TYPE_ID(quorvane_backend, (Quorvane::MatchedProfileTypePtr))
CAF_ADD_TYPE_ID(quorvane_backend, (Quorvane::SensorFrameMsgPtr))
CAF_ADD_TYPE_ID(quorvane_backend, (Quorvane::IModuleVisitorSharedPtr))
CAF_ADD_TYPE_ID(quorvane_backend, (Quorvane::CommonNetMsgPtr))

CAF_END_TYPE_ID_BLOCK(quorvane_backend)

// These travel between actors of one process only, by shared ownership.
CAF_ALLOW_UNSAFE_MESSAGE_TYPE(Quorvane::StateNotifySharePtr)
CAF_ALLOW_UNSAFE_MESSAGE_TYPE(Quorvane::MatchedProfileTypePtr)
CAF_ALLOW_UNSAFE_MESSAGE_TYPE(Quorvane::SensorFrameMsgPtr)
CAF_ALLOW_UNSAFE_MESSAGE_TYPE(Quorvane::IModuleVisitorSharedPtr)
CAF_ALLOW_UNSAFE_MESSAGE_TYPE(Quorvane::CommonNetMsgPtr)
