#pragma once

// The test controller lives in the test folder beside.
#include "CommonLib/protocol/testing/PnetTestController.h"
