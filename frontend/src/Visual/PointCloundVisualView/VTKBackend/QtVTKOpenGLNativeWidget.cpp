#include "QtVTKOpenGLNativeWidget.h"

#include "InteractorStyleTrackballCamera.h"
#include "common/desktop/SoftwareRendererName.h"

#include <QVTKInteractor.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkNew.h>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace Quorvane::visual {

QtVTKOpenGLNativeWidget::QtVTKOpenGLNativeWidget(QWidget* parent, Qt::WindowFlags flags)
    : QVTKOpenGLNativeWidget(parent, flags) {
    // The base gave its fresh interactor VTK's own trackball style; the view
    // uses ours (hover pick, no single-key commands).
    if (vtkRenderWindowInteractor* interactor = renderWindow() ? renderWindow()->GetInteractor() : nullptr) {
        vtkNew<InteractorStyleTrackballCamera> style;
        interactor->SetInteractorStyle(style);
    }
    // Entering and leaving the view repaints it (a paint that only copies).
    setAttribute(Qt::WA_Hover);
}

QtVTKOpenGLNativeWidget::~QtVTKOpenGLNativeWidget() = default;

void QtVTKOpenGLNativeWidget::initializeGL() {
    QVTKOpenGLNativeWidget::initializeGL();
    QOpenGLContext* gl = context();
    if (gl == nullptr) {
        return;
    }
    const auto* name = reinterpret_cast<const char*>(gl->functions()->glGetString(GL_RENDERER));
    software_renderer_ = ui::IsSoftwareRendererName(name);
    // Multisampling on the processor costs two to three times the frame,
    // for edges a view drawn in software hardly shows.
    if (software_renderer_ && renderWindow() != nullptr) {
        renderWindow()->SetMultiSamples(0);
    }
}

}  // namespace Quorvane::visual
