#pragma once

// The dark-styled input widgets every form of the desktop programs is built
// from. The spin boxes, the combo box and the slider refuse the mouse wheel,
// so scrolling a long settings panel never changes a value by accident.

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>

class QColor;

namespace Quorvane::ui {

// Event type the slider sends its parent on every press.
constexpr int kSliderPressedEvent = 1001;

class RibbonCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit RibbonCheckBox(const QString& text, QWidget* parent = nullptr);
};

// No step arrows, no context menu and no wheel; typing and the keys still
// work.
class RibbonSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit RibbonSpinBox(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

class RibbonDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit RibbonDoubleSpinBox(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

class RibbonLabel : public QLabel {
    Q_OBJECT
public:
    explicit RibbonLabel(const QString& text, QWidget* parent = nullptr);
};

// No double click, no drag selection and no context menu.
class RibbonListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit RibbonListWidget(QWidget* parent = nullptr);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

class QRibbonGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit QRibbonGroupBox(QWidget* parent = nullptr);
};

class DisableScrollComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DisableScrollComboBox(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// A press on the groove never pages the value (no repeat while held
// either); the handle drags as usual with the left button.
class DisableScrollSlider : public QSlider {
    Q_OBJECT
public:
    explicit DisableScrollSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // A press away from the handle: the value stays and moves are ignored.
    bool groove_press_ = false;
};

void SetLabelWarningStyle(QWidget* label, bool warning);
// The Text role of every colour group.
void SetWidgetTextColor(QWidget* widget, const QColor& color);
void ApplyGroupBoxStyle(QWidget* box);
// Under that style a box's title sits inside its frame: moves the top of the
// box's layout below the title so the title is never drawn over a row.
void KeepGroupBoxTitleClear(QGroupBox* box);

}  // namespace Quorvane::ui
