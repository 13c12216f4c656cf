#pragma once

// An animated on/off switch: a rounded track with a round, shadowed thumb
// that slides and changes colour in 150 ms. BindSwitchButton carries the
// sensor and the accelerator interface a click is about.

#include "accelerator/logic/AcceleratorMetaTypes.h"

#include <QAbstractButton>
#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>

class CSwitchSelectionControl : public QAbstractButton {
    Q_OBJECT

public:
    explicit CSwitchSelectionControl(QWidget* parent = nullptr);

signals:
    void stateChanged(int state);

protected:
    void paintEvent(QPaintEvent* event) override = 0;
    void checkStateSet() override;
    void nextCheckState() override;
    virtual void switchToState(Qt::CheckState state) = 0;
};

class CSwitchAnimator : public QVariantAnimation {
    Q_OBJECT
    Q_PROPERTY(QObject* targetObject READ targetObject WRITE setTargetObject)

public:
    CSwitchAnimator(QObject* target, QObject* parent = nullptr);
    ~CSwitchAnimator() override;

    QObject* targetObject() const;

public slots:
    void setTargetObject(QObject* target);
    void setup(int duration, QEasingCurve easing = QEasingCurve::Linear);
    void interpolate(const QVariant& start, const QVariant& end);
    void setCurrentValue(const QVariant& value);

protected:
    void updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState) override;
    void updateCurrentValue(const QVariant& value) override;

private:
    QPointer<QObject> target;
};

class CSwitchButton : public CSwitchSelectionControl {
    Q_OBJECT

public:
    CSwitchButton();

    QSize sizeHint() const override;
    bool IsShadowReady() const { return !shadow.isNull(); }

    // Colour with its opacity as alpha (opacity x 255, halves upwards).
    static QColor WithOpacity(const QColor& colour, double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void switchToState(Qt::CheckState state) override;

private:
    struct Shade {
        QColor colour;
        double opacity;
        QColor Value() const { return WithOpacity(colour, opacity); }
    };
    static QPixmap ShadowImage(double radius, double elevation, const QColor& colour);

    const int height = 25;
    QFont font;
    const QMargins indicator_margin{8, 2, 8, 2};
    const Shade thumb_on{Qt::darkGreen, 1.0};
    const Shade track_on{Qt::darkGreen, 0.5};
    const Shade thumb_off{QColor("#fafafa"), 1.0};
    const Shade track_off{QColor("#000000"), 0.38};
    const Shade thumb_disabled{QColor("#bdbdbd"), 1.0};
    const Shade track_disabled{QColor("#000000"), 0.12};
    const Shade text_disabled{QColor("#000000"), 0.26};
    const QEasingCurve::Type thumb_brush_easing = QEasingCurve::Linear;
    const int thumb_brush_duration = 150;
    const QEasingCurve::Type track_brush_easing = QEasingCurve::Linear;
    const int track_brush_duration = 150;
    const QEasingCurve::Type thumb_pos_easing = QEasingCurve::InOutQuad;
    const int thumb_pos_duration = 150;
    QPixmap shadow;
    QPointer<CSwitchAnimator> thumb_brush_animation;
    QPointer<CSwitchAnimator> track_brush_animation;
    QPointer<CSwitchAnimator> thumb_pos_animation;
};

namespace Quorvane::ui {

class BindSwitchButton : public CSwitchButton {
    Q_OBJECT

public:
    BindSwitchButton() = default;
    ~BindSwitchButton() override = default;

    Accelerator::SIdentification s_id;
    Accelerator::ANetworkInterface a_inf;

signals:
    void StateChanged(bool checked, const Accelerator::SIdentification& cur_s_id,
                      const Accelerator::ANetworkInterface& cur_a_inf);

public slots:
    void OnClicked(bool checked = false);
};

}  // namespace Quorvane::ui
