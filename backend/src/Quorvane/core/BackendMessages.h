#pragma once

// The backend's CAF vocabulary. CAF 0.17 limits an atom's text to ten
// characters, so each atom keeps its C++ name and gets a short unique text.

#include <caf/atom.hpp>
#include <caf/type_id.hpp>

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

CAF_END_TYPE_ID_BLOCK(quorvane_backend)
