#pragma once

// The identifiers of the scan and global parameter models, shared with the
// backend: models, panels and commands name a model by them.

#include "Quorvane/parameter/GlobalParameterModel.h"
#include "common/scan/ScanCommonGuid.h"
