#pragma once

// Base of the 2-D views: a widget that draws with OpenGL straight into a
// native window of its own, whose size is kept in device pixels and whose
// GL hooks become InitView, ResizeView and DrawView. GL functions come
// through GLEW, set up once per OpenGL context. A view paints when asked
// (new data, input, resize, show), plus one frame for ImGui to settle; it
// never repaints in a loop, nor for data equal to that drawn.

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace Quorvane::visual {

class ViewSurface;

class VisualViewBase : public QWidget {
public:
    // Shortest time between two frames drawn for new data.
    static constexpr int kDataFrameMs = 40;

    VisualViewBase(QWidget* parent, Qt::WindowFlags flags);
    ~VisualViewBase() override;

    bool IsInitialized() const { return initialised_; }
    std::pair<int, int> GetViewSize() const { return {view_width_, view_height_}; }

    // A frame drawn now, off the screen, as the screen shows it; a null
    // image while the view has no GL context yet.
    QImage grabFramebuffer();
    // The view's OpenGL context made current (or released) on its window.
    void makeCurrent();
    void doneCurrent();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    virtual void InitView() = 0;
    virtual void ResizeView(int width, int height) = 0;
    // framebuffer: the one drawn into (0: the window's own).
    virtual void DrawView(unsigned int framebuffer) = 0;

    // Schedules a frame and one follow-up frame for ImGui to settle (input).
    void RequestRepaint();
    // Schedules a frame for new data, at most kDataFrameMs after the last
    // one: data faster than the eye draws one frame for the latest of it.
    // When the frame is due, it is drawn only if DataChanged says so.
    void RequestDataRepaint();
    // Whether the data drawn differs from that of the last frame drawn.
    virtual bool DataChanged() const { return true; }

    // GLEW for the current OpenGL context, set up on its first use.
    static bool EnsureGlew();

private:
    friend class ViewSurface;
    void initializeGL();
    void resizeGL(int w, int h);
    void paintGL(unsigned int framebuffer);
    void ScheduleFrame();
    void DrawDataFrameIfChanged();

    ViewSurface* surface_ = nullptr;  // owned by its container, a child of this widget
    QWidget* container_ = nullptr;
    int view_width_ = 800;
    int view_height_ = 600;
    bool initialised_ = false;
    int settle_frames_ = 0;
    QElapsedTimer since_paint_;
    QTimer data_frame_;
    bool data_frame_posted_ = false;  // a check for a frame due at once is queued
};

}  // namespace Quorvane::visual
