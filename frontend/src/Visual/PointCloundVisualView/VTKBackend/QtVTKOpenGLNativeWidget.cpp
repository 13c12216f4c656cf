#include "QtVTKOpenGLNativeWidget.h"

#include "InteractorStyleTrackballCamera.h"

#include <QVTKInteractor.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkNew.h>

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

}  // namespace Quorvane::visual
