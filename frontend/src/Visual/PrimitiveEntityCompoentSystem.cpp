#include "Visual/PrimitiveEntityCompoentSystem.h"

#include <algorithm>

namespace Quorvane::visual {
namespace {

template <class Component>
Component* Find(PrimitiveEntityCompoentSystem::Storage<Component>& storage, EntityId id) {
    auto it =
        std::find_if(storage.begin(), storage.end(), [id](const auto& entry) { return entry.first == id; });
    return it == storage.end() ? nullptr : &it->second;
}

}  // namespace

EntityId PrimitiveEntityCompoentSystem::Create(RectEntityCompoent rect) {
    rects_.emplace_back(next_, std::move(rect));
    return next_++;
}

EntityId PrimitiveEntityCompoentSystem::Create(CubeEntityCompoent box) {
    cubes_.emplace_back(next_, std::move(box));
    return next_++;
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
