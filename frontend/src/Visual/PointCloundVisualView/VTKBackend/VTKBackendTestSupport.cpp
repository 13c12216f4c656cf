/*
 * Puts a host widget with one renderer on the screen, counts finished VTK renders through an
 * observer, and translates between VTK display positions, test gestures and Qt events. The render
 * count is the shared state: the constructor and RenderAndWait both wait for it to grow. Events
 * are delivered with sendEvent, so a gesture's handlers have run when the call returns. The free
 * functions give picture tests a fixed camera pose and search an image for a colour.
 */
#include "VTKBackendTestSupport.h"

#include "common/desktop/testing/GuiTesting.h"

#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace Quorvane::visual::testing {

using namespace std::chrono_literals;

ShownView::ShownView(int width, int height) : widget_(std::make_unique<QtVTKOpenGLNativeWidget>()) {
    widget_->renderWindow()->AddRenderer(renderer_);
    renderer_->SetBackground(0.1, 0.1, 0.1);
    vtkNew<vtkCallbackCommand> counter;
    counter->SetClientData(&renders_);
    counter->SetCallback([](vtkObject*, unsigned long, void* data, void*) { ++*static_cast<int*>(data); });
    // Added before show() so that the first frame is counted. The window keeps its own reference
    // to the command, which may therefore go out of scope here.
    observer_ = widget_->renderWindow()->AddObserver(vtkCommand::EndEvent, counter);
    widget_->resize(width, height);
    widget_->show();
    // The result is dropped: a view that never drew is noticed by checking Renders().
    Quorvane::testing::WaitFor([this] { return renders_ > 0; }, 30s);
}

ShownView::~ShownView() {
    // The callback writes to renders_, which is destroyed before widget_; a render during the
    // widget's teardown must no longer reach it.
    widget_->renderWindow()->RemoveObserver(observer_);
}

QPoint ShownView::Project(double x, double y, double z) {
    renderer_->SetWorldPoint(x, y, z, 1.0);
    renderer_->WorldToDisplay();
    const double* display = renderer_->GetDisplayPoint();
    return ToQt(display[0], display[1]);
}

bool ShowTheTestBoxObliquely(ShownView& view) {
    vtkCamera* camera = view.Renderer()->GetActiveCamera();
    camera->SetFocalPoint(50, 20, 30);
    camera->SetPosition(170, 140, 230);
    camera->SetViewUp(0, 1, 0);
    // Keeps the viewing direction and refits the distance, so the position above matters only
    // through its offset (120, 120, 200) from the focal point.
    view.Renderer()->ResetCamera(0, 100, 0, 40, 0, 60);
    const bool shown = view.RenderAndWait() && view.RenderAndWait();
    Quorvane::testing::WaitFor([] { return false; }, 300ms);
    return shown;
}

bool ColourWithin(const QImage& image, QPoint at, int radius, const QColor& colour, int tolerance) {
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            // The search covers a square, 81 by 81 pixels for radius 40, and skips positions
            // outside the image.
            const QPoint p = at + QPoint(dx, dy);
            if (image.rect().contains(p) &&
                Quorvane::testing::ColourNear(Quorvane::testing::ColourAt(image, p), colour, tolerance)) {
                return true;
            }
        }
    }
    return false;
}

vtkRenderWindowInteractor* ShownView::Interactor() {
    return widget_->renderWindow()->GetInteractor();
}

bool ShownView::RenderAndWait() {
    // Read first, because Render() may finish a frame before it returns.
    const int before = renders_;
    widget_->renderWindow()->Render();
    widget_->update();
    return Quorvane::testing::WaitFor([&] { return renders_ > before; }, 30s);
}

QPoint ShownView::ToQt(double x, double y) const {
    // Rounds to whole pixels and flips y: at height 300, display y 0 becomes 299 and 299 becomes
    // 0.
    return {static_cast<int>(x + 0.5), widget_->height() - 1 - static_cast<int>(y + 0.5)};
}

void ShownView::Press(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    QMouseEvent event(QEvent::MouseButtonPress, at, widget_->mapToGlobal(at), button, button, modifiers);
    QApplication::sendEvent(widget_.get(), &event);
}

void ShownView::Move(QPoint to, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers) {
    QMouseEvent event(QEvent::MouseMove, to, widget_->mapToGlobal(to), Qt::NoButton, held, modifiers);
    QApplication::sendEvent(widget_.get(), &event);
}

void ShownView::Release(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    // No button remains held after a release, so gestures use one button at a time.
    QMouseEvent event(QEvent::MouseButtonRelease, at, widget_->mapToGlobal(at), button, Qt::NoButton,
                      modifiers);
    QApplication::sendEvent(widget_.get(), &event);
}

void ShownView::Wheel(QPoint at, int steps) {
    // Qt counts 120 units for one notch of a common wheel; positive steps turn it away from the
    // user.
    QWheelEvent event(at, widget_->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget_.get(), &event);
}

void ShownView::Type(char key) {
    const QString text(QChar::fromLatin1(key));
    // Qt's letter key codes are the upper-case characters: 'w' is sent as code 87 with the text
    // "w".
    const int code = QChar::fromLatin1(key).toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(widget_.get(), &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(widget_.get(), &release);
}

}  // namespace Quorvane::visual::testing
