#include "Visual/PrimitiveEntityCompoentSystem.h"

#include <algorithm>

namespace Quorvane::visual {
namespace {

// Shared by every system the process makes: a widget left from an earlier
// system never finds an entity of a later one.
EntityId NextId() {
    static EntityId next = 1;
    return next++;
}

template <class Component>
Component* Find(PrimitiveEntityCompoentSystem::Storage<Component>& storage, EntityId id) {
    auto it =
        std::find_if(storage.begin(), storage.end(), [id](const auto& entry) { return entry.first == id; });
    return it == storage.end() ? nullptr : &it->second;
}

}  // namespace

EntityId PrimitiveEntityCompoentSystem::Create(RectEntityCompoent rect) {
    const EntityId id = NextId();
    rects_.emplace_back(id, std::move(rect));
    return id;
}

EntityId PrimitiveEntityCompoentSystem::Create(CubeEntityCompoent box) {
    const EntityId id = NextId();
    cubes_.emplace_back(id, std::move(box));
    return id;
}

RectEntityCompoent* PrimitiveEntityCompoentSystem::FindRect(EntityId id) {
    return Find(rects_, id);
}

CubeEntityCompoent* PrimitiveEntityCompoentSystem::FindCube(EntityId id) {
    return Find(cubes_, id);
}

void PrimitiveEntityCompoentSystem::Clear() {
    rects_.clear();
    cubes_.clear();
}

}  // namespace Quorvane::visual
