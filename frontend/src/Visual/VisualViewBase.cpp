#include "Visual/VisualViewBase.h"

#include "Visual/GlState.h"

#include <QCloseEvent>
#include <QOpenGLContext>
#include <QWidget>

#include <set>

namespace Quorvane::visual {

VisualViewBase::VisualViewBase(QWidget* parent, Qt::WindowFlags flags) : QOpenGLWidget(parent, flags) {
    data_frame_.setSingleShot(true);
    QObject::connect(&data_frame_, &QTimer::timeout, this, [this] { DrawDataFrameIfChanged(); });
}

void VisualViewBase::DrawDataFrameIfChanged() {
    if (DataChanged()) {
        update();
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
    return QOpenGLWidget::event(event);
}

void VisualViewBase::RequestRepaint() {
    // ImGui settles hover and layout one frame after the input it reacts to.
    settle_frames_ = 1;
    update();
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
    // a batch clears the tool primitives, then sends them again. Posted, not
    // on a timer, the check comes before the window's repaint of the same
    // batch (posted at low priority), so the view and the widgets the batch
    // changed compose one window frame, not two.
    data_frame_posted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            data_frame_posted_ = false;
            DrawDataFrameIfChanged();
        },
        Qt::QueuedConnection);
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
    view_width_ = static_cast<int>(ratio * width());
    view_height_ = static_cast<int>(ratio * height());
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

void VisualViewBase::paintGL() {
    since_paint_.restart();
    const unsigned int framebuffer = defaultFramebufferObject();
    if (framebuffer != 0) {
        gl::BindFramebuffer(framebuffer, view_width_, view_height_);
        DrawView(framebuffer);
    }
    if (settle_frames_ > 0) {
        --settle_frames_;
        update();
    }
}

}  // namespace Quorvane::visual
