#pragma once

// The hub's state of each phase.
#include "Quorvane/route/states/HandShakeState.h"
#include "Quorvane/route/states/JobSyncState.h"
#include "Quorvane/route/states/LayoutInitStates.h"
#include "Quorvane/route/states/MixtureSupportState.h"
#include "Quorvane/route/states/RunTimeState.h"
