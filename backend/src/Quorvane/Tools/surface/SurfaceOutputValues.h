#pragma once

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::tools {

class Tool;

// A surface tool's output values as its runs write them and its display
// reads them: each value (null where the output lacks one) with its active
// and pin flags and its guid, read when the parameters are cached.
struct SurfaceOutputValues {
    template <std::size_t N>
    static void Cache(const Tool& tool,
                      std::array<std::shared_ptr<parameter::DoubleValueParameter>, N>& values,
                      std::array<bool, N>& active, std::array<bool, N>& pinned,
                      std::array<std::string, N>& guids) {
        for (std::uint32_t key = 0; key < N; ++key) {
            values[key] = ResultValues::OutputValue(tool, key);
            active[key] = values[key] && values[key]->IsActive();
            pinned[key] = values[key] && values[key]->IsPin();
            guids[key] = values[key] ? values[key]->GetRunTimeGuid() : std::string();
        }
    }
};

}  // namespace Quorvane::tools
