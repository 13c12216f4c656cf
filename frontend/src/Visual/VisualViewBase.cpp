#include "Visual/VisualViewBase.h"

#include "Visual/GlState.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLWindow>
#include <QResizeEvent>
#include <QWheelEvent>

#include <set>

namespace Quorvane::visual {

// The view's window: it draws straight into its own surface. A Qt OpenGL
// widget would draw into a framebuffer object that Qt then composes into the
// window, which on a software renderer costs more than the view's drawing.
// Input arrives here and goes on to the view, in the view's coordinates.
class ViewSurface : public QOpenGLWindow {
public:
    explicit ViewSurface(VisualViewBase* view) : QOpenGLWindow(QOpenGLWindow::NoPartialUpdate), view_(view) {}

protected:
    void initializeGL() override { view_->initializeGL(); }
    void resizeGL(int w, int h) override { view_->resizeGL(w, h); }
    void paintGL() override { view_->paintGL(defaultFramebufferObject()); }

    bool event(QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                QMouseEvent copy(mouse->type(), mouse->localPos(), mouse->localPos(), mouse->screenPos(),
                                 mouse->button(), mouse->buttons(), mouse->modifiers(), mouse->source());
                QCoreApplication::sendEvent(view_, &copy);
                return true;
            }
            case QEvent::Wheel: {
                const auto* wheel = static_cast<QWheelEvent*>(event);
                QWheelEvent copy(wheel->position(), wheel->globalPosition(), wheel->pixelDelta(),
                                 wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(),
                                 wheel->inverted(), wheel->source());
                QCoreApplication::sendEvent(view_, &copy);
                return true;
            }
            case QEvent::Enter: {
                const auto* enter = static_cast<QEnterEvent*>(event);
                QEnterEvent copy(enter->localPos(), enter->localPos(), enter->screenPos());
                QCoreApplication::sendEvent(view_, &copy);
                return true;
            }
            case QEvent::Leave: {
                QEvent copy(QEvent::Leave);
                QCoreApplication::sendEvent(view_, &copy);
                return true;
            }
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                const auto* key = static_cast<QKeyEvent*>(event);
                QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                               static_cast<ushort>(key->count()));
                QCoreApplication::sendEvent(view_, &copy);
                return true;
            }
            default:
                return QOpenGLWindow::event(event);
        }
    }

private:
    VisualViewBase* view_;
};

VisualViewBase::VisualViewBase(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    resize(800, 600);
    surface_ = new ViewSurface(this);
    container_ = QWidget::createWindowContainer(surface_, this);
    // Only the view's window is native; its ancestors stay plain widgets.
    container_->setAttribute(Qt::WA_DontCreateNativeAncestors);
    container_->setGeometry(rect());
    data_frame_.setSingleShot(true);
    QObject::connect(&data_frame_, &QTimer::timeout, this, [this] { DrawDataFrameIfChanged(); });
}

void VisualViewBase::DrawDataFrameIfChanged() {
    if (DataChanged()) {
        ScheduleFrame();
    }
}

VisualViewBase::~VisualViewBase() {
    initialised_ = false;
}

bool VisualViewBase::EnsureGlew() {
    // Contexts that have GLEW; a context leaves the set when Qt destroys it.
    static std::set<QOpenGLContext*> ready;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (context == nullptr) {
        return false;
    }
    if (ready.count(context) != 0) {
        return true;
    }
    if (!gl::InitGlew()) {
        return false;
    }
    ready.insert(context);
    QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, [context] { ready.erase(context); });
    return true;
}

bool VisualViewBase::event(QEvent* event) {
    // Only what can change the picture asks for a frame: a view that repainted
    // on every event would keep the GL threads busy while nothing changes.
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Resize:
        case QEvent::Show:
            RequestRepaint();
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

void VisualViewBase::ScheduleFrame() {
    surface_->update();
}

void VisualViewBase::RequestRepaint() {
    // ImGui settles hover and layout one frame after the input it reacts to.
    settle_frames_ = 1;
    ScheduleFrame();
}

void VisualViewBase::RequestDataRepaint() {
    if (data_frame_.isActive() || data_frame_posted_) {
        return;  // the frame already scheduled shows the latest data
    }
    const qint64 since = since_paint_.isValid() ? since_paint_.elapsed() : kDataFrameMs;
    if (since < kDataFrameMs) {
        data_frame_.start(static_cast<int>(kDataFrameMs - since));
        return;
    }
    // Even when due at once the frame waits for the events already queued:
    // a batch clears the tool primitives, then sends them again.
    data_frame_posted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            data_frame_posted_ = false;
            DrawDataFrameIfChanged();
        },
        Qt::QueuedConnection);
}

QImage VisualViewBase::grabFramebuffer() {
    if (!surface_->isValid() && surface_->handle() != nullptr) {
        // Its context is made on the window's first resize.
        QResizeEvent resize(surface_->size(), surface_->size());
        QCoreApplication::sendEvent(surface_, &resize);
    }
    if (!surface_->isValid()) {
        return QImage();
    }
    surface_->makeCurrent();
    QOpenGLFramebufferObject framebuffer(view_width_, view_height_,
                                         QOpenGLFramebufferObject::CombinedDepthStencil);
    paintGL(framebuffer.handle());
    QImage image = framebuffer.toImage();
    surface_->doneCurrent();
    return image;
}

void VisualViewBase::makeCurrent() {
    surface_->makeCurrent();
}

void VisualViewBase::doneCurrent() {
    surface_->doneCurrent();
}

void VisualViewBase::resizeEvent(QResizeEvent* event) {
    container_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void VisualViewBase::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
}
void VisualViewBase::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
}
void VisualViewBase::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
}
void VisualViewBase::wheelEvent(QWheelEvent* event) {
    QWidget::wheelEvent(event);
}
void VisualViewBase::keyPressEvent(QKeyEvent* event) {
    QWidget::keyPressEvent(event);
}
void VisualViewBase::keyReleaseEvent(QKeyEvent* event) {
    QWidget::keyReleaseEvent(event);
}
void VisualViewBase::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
}

void VisualViewBase::initializeGL() {
    EnsureGlew();
    const qreal ratio = devicePixelRatioF();
    view_width_ = static_cast<int>(ratio * surface_->width());
    view_height_ = static_cast<int>(ratio * surface_->height());
    setAttribute(Qt::WA_MouseTracking);
    InitView();
    initialised_ = true;
}

void VisualViewBase::resizeGL(int w, int h) {
    // Qt passes device-independent sizes here.
    const qreal ratio = devicePixelRatioF();
    view_width_ = static_cast<int>(w * ratio);
    view_height_ = static_cast<int>(h * ratio);
    ResizeView(view_width_, view_height_);
}

void VisualViewBase::paintGL(unsigned int framebuffer) {
    since_paint_.restart();
    gl::BindFramebuffer(framebuffer, view_width_, view_height_);
    DrawView(framebuffer);
    surface_->setCursor(cursor());
    if (settle_frames_ > 0) {
        --settle_frames_;
        ScheduleFrame();
    }
}

}  // namespace Quorvane::visual
