#pragma once

// The hub's state of each phase.
#include "Quorvane/route/HandShakeState.h"
#include "Quorvane/route/JobSyncState.h"
#include "Quorvane/route/LayoutInitStates.h"
#include "Quorvane/route/MixtureSupportState.h"
#include "Quorvane/route/RunTimeState.h"
