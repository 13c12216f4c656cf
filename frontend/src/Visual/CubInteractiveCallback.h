#pragma once

// The end-of-interaction observer of one box widget: hands the widget's
// place to the manipulator. It holds the entity's id, not the entity, since
// a rebuild replaces the component storage.

#include "Visual/PrimitiveEntityCompoentSystem.h"

#include <vtkCommand.h>

namespace Quorvane::visual {

class CubInteractiveCallback : public vtkCommand {
public:
    static CubInteractiveCallback* New();
    vtkTypeMacro(CubInteractiveCallback, vtkCommand);

    void SetEntity(EntityId id) { entity_ = id; }
    EntityId GetEntity() const { return entity_; }
    void Execute(vtkObject* caller, unsigned long eventId, void* callData) override;

private:
    CubInteractiveCallback() = default;
    EntityId entity_ = 0;
};

}  // namespace Quorvane::visual
