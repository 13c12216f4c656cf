#pragma once

// The Qt widget that hosts the 3-D view's VTK render window. VTK draws in a
// window of its own held in this widget: a Qt OpenGL widget would draw into a
// framebuffer object that Qt then composes into the top-level window, which
// on a software renderer costs about as much as the view's drawing. Input
// the window receives arrives at this widget first (event filters see it),
// then goes on to the render window's interactor. Only the 3-D view includes
// this header (it carries VTK's Qt support).

#include <QWidget>

class QOpenGLContext;
class QVTKInteractor;
class vtkRenderWindow;

namespace Quorvane::visual {

class VtkViewWindow;

class QtVTKOpenGLNativeWidget : public QWidget {
    Q_OBJECT

public:
    explicit QtVTKOpenGLNativeWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~QtVTKOpenGLNativeWidget() override;

    vtkRenderWindow* renderWindow() const;
    QVTKInteractor* interactor() const;
    // The view window's context; null until the window is first shown.
    QOpenGLContext* context() const;

    // Asks the view's window for a frame (it renders the VTK window anew).
    // Hides QWidget::update: this widget paints nothing itself.
    void update();

    // True when the context's renderer draws on the processor (Mesa's
    // llvmpipe or softpipe and the like): known once the context is made.
    bool SoftwareRenderer() const { return software_renderer_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class VtkViewWindow;
    void ContextMade();

    VtkViewWindow* window_ = nullptr;
    QWidget* container_ = nullptr;
    bool software_renderer_ = false;
};

}  // namespace Quorvane::visual
