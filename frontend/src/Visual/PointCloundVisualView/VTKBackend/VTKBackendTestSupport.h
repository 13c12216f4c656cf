#pragma once

// Tests of the VTK layer: a shown host widget with one renderer, and Qt input
// events sent to it as a user's mouse and keys would be.

#include "QtVTKOpenGLNativeWidget.h"

#include <vtkNew.h>
#include <vtkRenderer.h>

#include <QImage>
#include <Qt>

#include <memory>

class vtkRenderWindowInteractor;

namespace Quorvane::visual::testing {

class ShownView {
public:
    ShownView(int width, int height);
    ~ShownView();

    QtVTKOpenGLNativeWidget& Widget() { return *widget_; }
    vtkRenderer* Renderer() { return renderer_; }
    vtkRenderWindowInteractor* Interactor();
    // Renders once and waits until the picture reached the screen.
    bool RenderAndWait();
    int Renders() const { return renders_; }

    // Qt coordinates (origin top left) of a VTK display position (origin bottom left).
    QPoint ToQt(double x, double y) const;
    // Qt coordinates of the pixel the renderer's camera projects a world point to.
    QPoint Project(double x, double y, double z);
    void Press(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void Move(QPoint to, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void Release(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void Wheel(QPoint at, int steps);
    void Type(char key);

private:
    std::unique_ptr<QtVTKOpenGLNativeWidget> widget_;
    vtkNew<vtkRenderer> renderer_;
    int renders_ = 0;
    unsigned long observer_ = 0;
};

// Looks at the box 0..100 x 0..40 x 0..60 obliquely from above its far
// corner, fitted to the view, renders twice and lets the picture settle;
// false when a render did not reach the screen.
bool ShowTheTestBoxObliquely(ShownView& view);

// Whether a pixel within `radius` of `at` matches the colour.
bool ColourWithin(const QImage& image, QPoint at, int radius, const QColor& colour, int tolerance);

}  // namespace Quorvane::visual::testing
