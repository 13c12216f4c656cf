#pragma once

// The Qt widget that hosts the 3-D view's VTK render window: VTK draws into
// its own framebuffer on the widget's OpenGL context and each paint copies
// the picture. Only the 3-D view includes this header (it carries VTK's Qt
// support).

#include <QVTKOpenGLNativeWidget.h>

namespace Quorvane::visual {

class QtVTKOpenGLNativeWidget : public QVTKOpenGLNativeWidget {
    Q_OBJECT

public:
    explicit QtVTKOpenGLNativeWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~QtVTKOpenGLNativeWidget() override;

    // True when the context's renderer draws on the processor (Mesa's
    // llvmpipe or softpipe and the like): known once the context is made.
    bool SoftwareRenderer() const { return software_renderer_; }

protected:
    void initializeGL() override;

private:
    bool software_renderer_ = false;
};

}  // namespace Quorvane::visual
