#pragma once

// The numbers a surface tool's display batch carries, read from its stored
// form before any text is written (the text writes NaN as null, so a search
// of the text for "nan" finds nothing).

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "common/primitive/PrimitiveBatch.h"

#include <json/value.h>

#include <string>

namespace Quorvane::tools::testing {

// The places of the batch's numbers that are not finite, one a line; empty
// when there is none ("float_value", a label's own value, is left out).
inline std::string NonFiniteNumbers(const primitive::PrimitiveBatch& batch) {
    if (batch.GetPrimitives().empty()) {
        return {};
    }
    Json::Value written;
    if (!batch.ConvertToJsonValue(written)) {
        return "the batch is not written\n";
    }
    std::string found;
    NonFiniteNumbers(written["primitives"], "primitives", found);
    return found;
}

}  // namespace Quorvane::tools::testing
