#pragma once

// The manipulator's entities: each is one rectangle or one box, stored in a
// component vector by entity id. Ids are never reused while the process
// lives, so a widget's callback that outlived a rebuild finds nothing.

#include "Visual/CubeEntityCompoent.h"
#include "Visual/RectEntityCompoent.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Quorvane::visual {

using EntityId = std::uint32_t;

class PrimitiveEntityCompoentSystem {
public:
    template <class Component>
    using Storage = std::vector<std::pair<EntityId, Component>>;

    EntityId Create(RectEntityCompoent rect);
    EntityId Create(CubeEntityCompoent box);
    // Null when the entity is gone (or is of the other kind). The pointer
    // lasts until the next Create or Clear.
    RectEntityCompoent* FindRect(EntityId id);
    CubeEntityCompoent* FindCube(EntityId id);
    void Clear();

    Storage<RectEntityCompoent>& Rects() { return rects_; }
    Storage<CubeEntityCompoent>& Cubes() { return cubes_; }
    const Storage<RectEntityCompoent>& Rects() const { return rects_; }
    const Storage<CubeEntityCompoent>& Cubes() const { return cubes_; }

private:
    Storage<RectEntityCompoent> rects_;
    Storage<CubeEntityCompoent> cubes_;
};

}  // namespace Quorvane::visual
