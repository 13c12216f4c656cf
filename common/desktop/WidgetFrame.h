#pragma once

// The frameless window frame of the desktop programs: a title bar of its own
// (icon, title, minimise, maximise, close) above a content area. It maximises
// to the work area and can be dragged by its title while not maximised.

#include <QDialog>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QFrame;
class QHBoxLayout;

// What the three desktop programs' frames do differently.
struct WidgetFrameOptions {
    QSize minimum_size{1400, 800};
    // Maximise button and double-click on the title.
    bool maximise_allowed = true;
    // The maximum size is the work area of the frame's screen.
    bool limit_to_work_area = true;
    // SetTitle appends "-" and the new text to a title already shown.
    bool append_title = true;
    // Ask the platform for a border in full screen (where it offers that).
    bool border_in_full_screen = true;
    // Close button; empty: the frame accepts.
    std::function<void(class WidgetFrame&)> close_action;
};

class WidgetFrame : public QDialog {
    Q_OBJECT

public:
    explicit WidgetFrame(QWidget* parent = nullptr, WidgetFrameOptions options = DefaultOptions());

    // The options every frame made without its own takes (set once by main).
    static WidgetFrameOptions& DefaultOptions();

    void SetContentWidget(QWidget* widget);
    QWidget* GetContentWidget() const { return content_; }
    void SetTitle(const QString& title);
    void SetFixedGeometry(int x, int y, int width, int height);
    void HideMaxButton();
    void Maximize();
    void RestoreNormal();

    bool IsMaximized() const { return maximised_; }
    bool IsMaximiseAllowed() const { return maximise_allowed_; }
    QRect GetNormalGeometry() const { return normal_geometry_; }
    // True where the platform has no taskbar to probe.
    static bool IsTaskbarVisible();

public slots:
    void on_btnMenu_Close_clicked();
    void on_btnMenu_Min_clicked();
    void on_btnMenu_Max_clicked();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildTree();
    void ApplyBorderInFullScreen();
    QRect AvailableGeometry() const;

    WidgetFrameOptions options_;
    bool maximise_allowed_ = false;
    bool minimised_ = false;
    bool maximised_ = true;
    QRect normal_geometry_;
    QWidget* content_ = nullptr;

    QFrame* title_bar_ = nullptr;
    QLabel* title_label_ = nullptr;
    QPushButton* max_button_ = nullptr;
    QHBoxLayout* content_layout_ = nullptr;
};
