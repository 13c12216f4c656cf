#pragma once

#include "common/utility/Module.h"

namespace Accelerator::utility {

// The accelerator manager reaches its process-wide modules (the command
// factory) under its own namespace; the template is the tree's.
template <class T>
using Module = Quorvane::utility::Module<T>;

}  // namespace Accelerator::utility
