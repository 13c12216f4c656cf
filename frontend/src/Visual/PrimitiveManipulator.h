#pragma once

// Keeps the views' tool primitives and the drag handles of the tools'
// interactive primitives. For now it only counts the rebuilds it was asked
// for; the views' handles arrive with the 3-D scene.

#include "common/utility/Module.h"

#include <cstddef>
#include <string>

namespace Quorvane::visual {

class PrimitiveManipulator : public utility::Module<PrimitiveManipulator> {
public:
    void RebuildInteractivePrimitives() { ++rebuilds_; }
    std::size_t GetRebuildCount() const { return rebuilds_; }
    const std::string& GetIdentifier() const { return identifier_; }

private:
    friend class utility::Module<PrimitiveManipulator>;
    PrimitiveManipulator() : identifier_("0C422CCF-EBE4-4061-8FA0-C2BE90F7DC2B") {}

    std::string identifier_;
    std::size_t rebuilds_ = 0;
};

}  // namespace Quorvane::visual
