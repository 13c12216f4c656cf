#include "accelerator/ui/SwitchButton.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <vector>

// The widgets library's own blur, the one its drop shadows use.
QT_BEGIN_NAMESPACE
Q_WIDGETS_EXPORT void qt_blurImage(QPainter* p, QImage& blurImage, qreal radius, bool quality, bool alphaOnly,
                                   int transposed = 0);
QT_END_NAMESPACE

CSwitchSelectionControl::CSwitchSelectionControl(QWidget* parent) : QAbstractButton(parent) {
    setObjectName("SelectionControl");
    setCheckable(true);
}

void CSwitchSelectionControl::checkStateSet() {
    const Qt::CheckState state = isChecked() ? Qt::Checked : Qt::Unchecked;
    emit stateChanged(state);
    switchToState(state);
}

void CSwitchSelectionControl::nextCheckState() {
    QAbstractButton::nextCheckState();
    checkStateSet();
}

CSwitchAnimator::CSwitchAnimator(QObject* target, QObject* parent) : QVariantAnimation(parent) {
    setTargetObject(target);
}

CSwitchAnimator::~CSwitchAnimator() {
    stop();
}

QObject* CSwitchAnimator::targetObject() const {
    return target.data();
}

void CSwitchAnimator::setTargetObject(QObject* newTarget) {
    if (target.data() == newTarget) {
        return;
    }
    if (state() != QAbstractAnimation::Stopped) {
        qWarning("Animation::setTargetObject: you can't change the target of a running animation");
        return;
    }
    target = newTarget;
}

void CSwitchAnimator::setup(int duration, QEasingCurve easing) {
    setDuration(duration);
    setEasingCurve(easing);
}

void CSwitchAnimator::interpolate(const QVariant& start, const QVariant& end) {
    setStartValue(start);
    setEndValue(end);
    QVariantAnimation::start();
}

void CSwitchAnimator::setCurrentValue(const QVariant& value) {
    setStartValue(value);
    setEndValue(value);
    updateCurrentValue(currentValue());
}

void CSwitchAnimator::updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState) {
    if (target.isNull() && oldState == QAbstractAnimation::Stopped) {
        qWarning("Animation::updateState: Changing state of an animation without target");
        return;
    }
    QVariantAnimation::updateState(newState, oldState);
    if (!endValue().isValid() && direction() == QAbstractAnimation::Forward) {
        qWarning("Animation::updateState (%s): starting an animation without end value",
                 target->metaObject()->className());
    }
}

void CSwitchAnimator::updateCurrentValue(const QVariant&) {
    if (target.isNull()) {
        return;
    }
    QEvent update(QEvent::StyleAnimationUpdate);
    update.setAccepted(false);
    QCoreApplication::sendEvent(target.data(), &update);
    if (!update.isAccepted()) {
        stop();
    }
}

namespace {

QColor AsColour(const QVariant& value) {
    if (value.canConvert<QColor>()) {
        return value.value<QColor>();
    }
    return QColor();
}

}  // namespace

QColor CSwitchButton::WithOpacity(const QColor& colour, double opacity) {
    QColor result = colour;
    result.setAlpha(static_cast<int>(std::floor(opacity * 255.0 + 0.5)));
    return result;
}

CSwitchButton::CSwitchButton() : CSwitchSelectionControl(nullptr), font("Roboto medium", 16) {
    setFont(font);
    setObjectName("Switch");
    thumb_brush_animation = new CSwitchAnimator(this, this);
    track_brush_animation = new CSwitchAnimator(this, this);
    thumb_pos_animation = new CSwitchAnimator(this, this);
    thumb_pos_animation->setup(thumb_pos_duration, thumb_pos_easing);
    track_brush_animation->setup(track_brush_duration, track_brush_easing);
    thumb_brush_animation->setup(thumb_brush_duration, thumb_brush_easing);
    track_brush_animation->setStartValue(track_off.Value());
    track_brush_animation->setEndValue(track_off.Value());
    thumb_brush_animation->setStartValue(thumb_off.Value());
    thumb_brush_animation->setEndValue(thumb_off.Value());
    QPalette colours = palette();
    colours.setBrush(QPalette::Active, QPalette::ButtonText, text_disabled.colour);
    colours.setBrush(QPalette::Disabled, QPalette::ButtonText, text_disabled.colour);
    setPalette(colours);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize CSwitchButton::sizeHint() const {
    const int textWidth = QFontMetrics(QWidget::font()).horizontalAdvance(text());
    return QSize(height + indicator_margin.left() + indicator_margin.right() + textWidth, height);
}

void CSwitchButton::switchToState(Qt::CheckState state) {
    const bool on = state == Qt::Checked;
    const int endOffset = on ? 2 * (indicator_margin.left() + indicator_margin.right()) + 4 : 0;
    const QColor thumbEnd = on ? thumb_on.Value() : thumb_off.Value();
    const QColor trackEnd = on ? track_on.Value() : track_off.Value();
    if (isVisible()) {
        if (on) {
            thumb_pos_animation->interpolate(0, endOffset);
            thumb_brush_animation->interpolate(thumb_off.Value(), thumbEnd);
            track_brush_animation->interpolate(track_off.Value(), trackEnd);
        } else {
            thumb_pos_animation->interpolate(thumb_pos_animation->currentValue().toInt(), 0);
            thumb_brush_animation->interpolate(thumb_on.Value(), thumbEnd);
            track_brush_animation->interpolate(track_on.Value(), trackEnd);
        }
    } else {
        thumb_pos_animation->setCurrentValue(endOffset);
        thumb_brush_animation->setCurrentValue(thumbEnd);
        track_brush_animation->setCurrentValue(trackEnd);
    }
}

void CSwitchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = height + indicator_margin.left() + indicator_margin.right();
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const QRect switchArea = rightToLeft ? QRect(width() - w, 0, w, height) : QRect(0, 0, w, height);
    const QRect textArea = rightToLeft ? rect().adjusted(0, 0, -w, 0) : rect().adjusted(w, 0, 0, 0);
    const QRectF track = QRectF(switchArea)
                             .adjusted(indicator_margin.left(), indicator_margin.top() + 2,
                                       -indicator_margin.right(), -(indicator_margin.bottom() + 2));
    const int sideways = indicator_margin.left() + indicator_margin.right() + 2;
    const auto drawShadow = [&](const QRectF& thumb) {
        if (!shadow.isNull()) {
            painter.drawPixmap(thumb.center() - QPointF(14.5, 13.5), shadow);
        }
    };
    if (isEnabled()) {
        painter.setOpacity(1.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AsColour(track_brush_animation->currentValue()));
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawRoundedRect(track, 8, 8);
        painter.setRenderHint(QPainter::Antialiasing, false);
        QRectF thumb = track;
        thumb.setLeft(track.left() - sideways + thumb_pos_animation->currentValue().toInt());
        drawShadow(thumb);
        painter.setBrush(AsColour(thumb_brush_animation->currentValue()));
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawEllipse(thumb.center(), 11.5, 11.5);
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (!text().isEmpty()) {
            painter.setOpacity(1.0);
            painter.setPen(palette().color(QPalette::Active, QPalette::ButtonText));
            painter.setFont(QWidget::font());
            painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, text());
        }
    } else {
        painter.setOpacity(track_disabled.opacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(track_disabled.colour);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawRoundedRect(track, 8, 8);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setOpacity(1.0);
        QRectF thumb = track;
        thumb.setLeft(isChecked() ? track.left() + sideways : track.left() - sideways);
        drawShadow(thumb);
        painter.setOpacity(1.0);
        painter.setBrush(thumb_disabled.colour);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawEllipse(thumb.center(), 11.5, 11.5);
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (!text().isEmpty()) {
            painter.setOpacity(text_disabled.opacity);
            painter.setPen(palette().color(QPalette::Disabled, QPalette::ButtonText));
            painter.setFont(QWidget::font());
            painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, text());
        }
    }
}

void CSwitchButton::resizeEvent(QResizeEvent* event) {
    shadow = ShadowImage(14.5, 2, QColor(0, 0, 0, 70));
    CSwitchSelectionControl::resizeEvent(event);
}

QPixmap CSwitchButton::ShadowImage(double radius, double elevation, const QColor& colour) {
    const int side = static_cast<int>(radius * 2);
    QPixmap disc(side, side);
    disc.fill(Qt::transparent);
    {
        QPainter painter(&disc);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(disc.rect()).center(), radius - elevation, radius - elevation);
    }
    QImage image(disc.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(disc.devicePixelRatio());
    image.fill(0);
    {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPixmap(0, 0, disc);
    }
    QImage blurred(image.size(), image.format());
    blurred.setDevicePixelRatio(image.devicePixelRatio());
    blurred.fill(0);
    {
        QPainter painter(&blurred);
        qt_blurImage(&painter, image, elevation * 4, true, false);
    }
    return QPixmap::fromImage(blurred);
}

namespace Quorvane::ui {

void BindSwitchButton::OnClicked(bool checked) {
    emit StateChanged(checked, s_id, a_inf);
}

}  // namespace Quorvane::ui
