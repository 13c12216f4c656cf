#pragma once

// What the shared library offers its callers; everything else stays hidden.
#define VELNOR_SDK_EXPORT __attribute__((visibility("default")))
