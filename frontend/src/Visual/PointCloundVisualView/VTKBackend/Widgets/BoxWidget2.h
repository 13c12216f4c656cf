#pragma once

// Binds mouse events to a BoxRepresentation: left drag on a handle moves a
// face or the box, middle drag (or Ctrl/Shift + left) moves the box. The
// right button is left to the camera, so the box is never scaled by the
// mouse. A press the widget refuses leaves the representation Outside.

#include <vtkBoxWidget2.h>

namespace Quorvane::visual {

class BoxWidget2 : public vtkBoxWidget2 {
public:
    static BoxWidget2* New();
    vtkTypeMacro(BoxWidget2, vtkBoxWidget2);

    void CreateDefaultRepresentation() override;

protected:
    BoxWidget2();
    ~BoxWidget2() override = default;

private:
    static void GuardedSelectAction(vtkAbstractWidget* widget);
    static void GuardedTranslateAction(vtkAbstractWidget* widget);
    static void IgnoreAction(vtkAbstractWidget*) {}

public:
    BoxWidget2(const BoxWidget2&) = delete;
    void operator=(const BoxWidget2&) = delete;
};

}  // namespace Quorvane::visual
