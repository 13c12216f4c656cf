#pragma once

#include "common/utility/IJsonConvertible.h"

namespace Quorvane::io {

// The desktop programs' name for the interface of every persistent object.
using IJsonConvertible = utility::IJsonConvertible;

}  // namespace Quorvane::io
