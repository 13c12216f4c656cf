/*
 * Embeds a native OpenGL window for VTK in a plain Qt widget. Input that reaches the window is
 * copied and sent to the host widget, whose event() hands it to VTK through Deliver and then to
 * QWidget, so input sent straight to the widget takes the same path. Repaints and resizes of the
 * widget are passed down to the window. Once the OpenGL context exists, ContextMade looks at the
 * renderer's name and settles multisampling.
 */
#include "QtVTKOpenGLNativeWidget.h"

#include "InteractorStyleTrackballCamera.h"
#include "common/desktop/SoftwareRendererName.h"

#include <QVTKInteractor.h>
#include <QVTKOpenGLWindow.h>
#include <QVTKRenderWindowAdapter.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkNew.h>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QResizeEvent>
#include <QWheelEvent>

namespace Quorvane::visual {

namespace {

// Covers the types that VtkViewWindow::event forwards, and the two lists must stay in step: a type
// forwarded there but absent here would never reach VTK, as the window does not handle it itself.
bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The window VTK draws in. Its input goes to the host widget, which hands it
// on to the interactor through Deliver.
class VtkViewWindow : public QVTKOpenGLWindow {
public:
    // The host is still being constructed at this point, so its pointer is only stored.
    explicit VtkViewWindow(QtVTKOpenGLNativeWidget* host) : host_(host) {}

    // Calls the adapter directly, because going through event() would send the input back to the
    // host and round again without end. Before there is an adapter, the input is dropped for VTK.
    void Deliver(QEvent* event) {
        if (RenderWindowAdapter != nullptr) {
            RenderWindowAdapter->handleEvent(event);
        }
    }

    // The native window learns its new size only when the display server
    // confirms it; the render window takes the widget's size at once, as
    // frames rendered before that confirmation must already have it.
    void FollowSize(const QSize& size) {
        if (RenderWindowAdapter != nullptr) {
            RenderWindowAdapter->resize(size.width(), size.height());
        }
    }

protected:
    void initializeGL() override {
        // The base class sets up its side first; the context is current during this call, which
        // ContextMade needs for its OpenGL query.
        QVTKOpenGLWindow::initializeGL();
        host_->ContextMade();
    }

    // Forwarded types return true without reaching the base class, so VTK does not get the same
    // input twice.
    bool event(QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                // The local position also serves as the window position, since the container fills
                // the host from its top left corner. sendEvent returns only after delivery, so a
                // copy on the stack lives long enough.
                QMouseEvent copy(mouse->type(), mouse->localPos(), mouse->localPos(), mouse->screenPos(),
                                 mouse->button(), mouse->buttons(), mouse->modifiers(), mouse->source());
                QCoreApplication::sendEvent(host_, &copy);
                return true;
            }
            case QEvent::Wheel: {
                const auto* wheel = static_cast<QWheelEvent*>(event);
                QWheelEvent copy(wheel->position(), wheel->globalPosition(), wheel->pixelDelta(),
                                 wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(),
                                 wheel->inverted(), wheel->source());
                QCoreApplication::sendEvent(host_, &copy);
                return true;
            }
            case QEvent::Enter: {
                const auto* enter = static_cast<QEnterEvent*>(event);
                QEnterEvent copy(enter->localPos(), enter->localPos(), enter->screenPos());
                QCoreApplication::sendEvent(host_, &copy);
                return true;
            }
            case QEvent::Leave: {
                QEvent copy(QEvent::Leave);
                QCoreApplication::sendEvent(host_, &copy);
                return true;
            }
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                const auto* key = static_cast<QKeyEvent*>(event);
                // The native codes and the repeat flag are carried over, so the host sees the key
                // as the window did.
                QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                               key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                               key->isAutoRepeat(), static_cast<ushort>(key->count()));
                QCoreApplication::sendEvent(host_, &copy);
                return true;
            }
            default:
                // Everything else, such as exposure and update requests, belongs to the window
                // itself and is what makes it draw.
                return QVTKOpenGLWindow::event(event);
        }
    }

private:
    // Not owned: the host owns this window through the container.
    QtVTKOpenGLNativeWidget* host_;
};

QtVTKOpenGLNativeWidget::QtVTKOpenGLNativeWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), window_(new VtkViewWindow(this)) {
    // The format has to be set before the native window and its context are created.
    window_->setFormat(QVTKOpenGLWindow::defaultFormat());
    // The container takes ownership of the window and is itself a child of this widget, so the
    // defaulted destructor needs no code to free either.
    container_ = QWidget::createWindowContainer(window_, this);
    // Only the view's window is native; its ancestors stay plain widgets.
    container_->setAttribute(Qt::WA_DontCreateNativeAncestors);
    container_->setGeometry(rect());
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt drops moves made with no button held, and the hover pick lives on
    // those.
    setMouseTracking(true);
    // The base gave its fresh interactor VTK's own trackball style; the view
    // uses ours (hover pick, no single-key commands).
    if (vtkRenderWindowInteractor* interactor = renderWindow() ? renderWindow()->GetInteractor() : nullptr) {
        vtkNew<InteractorStyleTrackballCamera> style;
        // Setting the style also calls its SetInteractor, which installs the hover picker. The
        // interactor keeps its own reference to the style.
        interactor->SetInteractorStyle(style);
    }
    // Entering and leaving the view repaints it.
    setAttribute(Qt::WA_Hover);
}

QtVTKOpenGLNativeWidget::~QtVTKOpenGLNativeWidget() = default;

vtkRenderWindow* QtVTKOpenGLNativeWidget::renderWindow() const {
    return window_->renderWindow();
}

QVTKInteractor* QtVTKOpenGLNativeWidget::interactor() const {
    return window_->interactor();
}

QOpenGLContext* QtVTKOpenGLNativeWidget::context() const {
    return window_->context();
}

void QtVTKOpenGLNativeWidget::update() {
    // Requests a frame from the window, as the scene is drawn there and not by this widget.
    window_->update();
}

bool QtVTKOpenGLNativeWidget::event(QEvent* event) {
    if (IsInput(event->type())) {
        // VTK gets the input first; QWidget still handles it afterwards, whatever VTK did with it.
        window_->Deliver(event);
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            window_->update();
        }
    }
    return QWidget::event(event);
}

void QtVTKOpenGLNativeWidget::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // A repaint of the widget alone would leave the scene as it was, so it is passed on as a
    // request for a new frame.
    window_->update();
}

void QtVTKOpenGLNativeWidget::resizeEvent(QResizeEvent* event) {
    // No layout manages the container, so it is fitted by hand on each resize.
    container_->setGeometry(rect());
    window_->FollowSize(size());
    QWidget::resizeEvent(event);
}

void QtVTKOpenGLNativeWidget::ContextMade() {
    QOpenGLContext* gl = context();
    if (gl == nullptr) {
        return;
    }
    // Needs a current context, so this method is called from initializeGL and not from the
    // constructor.
    const auto* name = reinterpret_cast<const char*>(gl->functions()->glGetString(GL_RENDERER));
    software_renderer_ = ui::IsSoftwareRendererName(name);
    // Multisampling on the processor costs two to three times the frame,
    // for edges a view drawn in software hardly shows.
    if (software_renderer_ && renderWindow() != nullptr) {
        // Zero samples turns multisampling off; on other renderers the setting is left alone.
        renderWindow()->SetMultiSamples(0);
    }
}

}  // namespace Quorvane::visual
