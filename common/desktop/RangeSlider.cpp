/*
 * Maps two integers of a range to two 11-pixel squares along a groove and back, on the axis picked
 * by the orientation. HandleStart turns a value into a pixel and ValueAt inverts it for drags;
 * both rest on UsableLength and on interval_, which RangeChanged recomputes. A press records which
 * handle is held and where, moves read that record, and a release clears it. Mouse changes pass
 * through setLowerValue and setUpperValue, which clamp, signal and request a repaint. Painting and
 * hit tests share the same geometry methods.
 */
#include "common/desktop/RangeSlider.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::ui {

namespace {

constexpr int kHandle = 11;
constexpr int kGroove = 5;

// Widened to long long because the span of two ints may not fit in an int: from -2147483648 to
// 2147483647 it is 4294967295, returned as 2147483647.
int SaturatedDifference(int high, int low) {
    const long long difference = static_cast<long long>(high) - low;
    return static_cast<int>(std::min<long long>(difference, std::numeric_limits<int>::max()));
}

}  // namespace

RangeSlider::RangeSlider(Qt::Orientation orientation, int handleOptions, QWidget* parent)
    : QWidget(parent), orientation_(orientation), handle_options_(handleOptions) {
    // Moves now arrive with no button down too, so mouseMoveEvent has to test for the left button.
    setMouseTracking(true);
}

QSize RangeSlider::minimumSizeHint() const {
    return QSize(24, 11);
}

int RangeSlider::Along(const QPoint& point) const {
    return orientation_ == Qt::Horizontal ? point.x() : point.y();
}

int RangeSlider::Across(const QPoint& point) const {
    return orientation_ == Qt::Horizontal ? point.y() : point.x();
}

// The pixels a handle can travel: one pixel stays free at either end, and each shown handle takes
// off its width. With both handles a length of 300 leaves 300 - 22 - 2 = 276; below 24 the result
// is negative, which ValueAt refuses.
int RangeSlider::UsableLength() const {
    const int length = orientation_ == Qt::Horizontal ? width() : height();
    return length - (Both() ? 2 * kHandle : kHandle) - 2;
}

int RangeSlider::HandleStart(int value, int extra) const {
    // An empty range has no position to map: the handle sits at the start.
    const float fraction = interval_ > 0 ? static_cast<float>(static_cast<long long>(value) - minimum_) /
                                               static_cast<float>(interval_)
                                         : 0.0f;
    // The 1 is the free pixel at the start. With 276 usable pixels and a range of 0 to 100, value
    // 25 gives 69 + 1 = 70, and value 75 with 11 extra gives 207 + 1 + 11 = 219.
    return static_cast<int>(static_cast<float>(UsableLength()) * fraction + 1.0f) + extra;
}

int RangeSlider::FirstHandleStart() const {
    return HandleStart(lower_value_, 0);
}

// The extra handle width puts the two handles side by side at equal values instead of on top of
// each other.
int RangeSlider::SecondHandleStart() const {
    return HandleStart(upper_value_, LowerShown() ? kHandle : 0);
}

QRect RangeSlider::HandleRect(int start) const {
    if (orientation_ == Qt::Horizontal) {
        return QRect(start, (height() - kHandle) / 2, kHandle, kHandle);
    }
    return QRect((width() - kHandle) / 2, start, kHandle, kHandle);
}

QRect RangeSlider::GrooveRect() const {
    if (orientation_ == Qt::Horizontal) {
        return QRect(1, (height() - kGroove) / 2, width() - 2, kGroove);
    }
    return QRect((width() - kGroove) / 2, 1, kGroove, height() - 2);
}

// Relies on minimum_ <= maximum_, which setMinimum and setMaximum keep by swapping.
int RangeSlider::Clamped(int value) const {
    return std::max(std::min(value, maximum_), minimum_);
}

// Takes a position already freed of the offsets HandleStart adds: 69 of 276 pixels over 0 to 100
// gives 25. On false, value is left as it was.
bool RangeSlider::ValueAt(double position, int& value) const {
    const int usable = UsableLength();
    if (interval_ <= 0 || usable <= 0) {
        return false;
    }
    const double mapped = position / usable * interval_ + minimum_;
    if (!std::isfinite(mapped)) {
        return false;
    }
    // Limited before the cast: a value beyond int has no defined truncation.
    value = static_cast<int>(std::max<double>(std::min<double>(mapped, maximum_), minimum_));
    return true;
}

// Clamps to the range but not to the upper value, so the mouse handlers keep the two in order
// themselves. The signal goes out even when the value stays the same.
void RangeSlider::setLowerValue(int aLowerValue) {
    lower_value_ = Clamped(aLowerValue);
    emit lowerValueChanged(lower_value_);
    update();
}

void RangeSlider::setUpperValue(int aUpperValue) {
    upper_value_ = Clamped(aUpperValue);
    emit upperValueChanged(upper_value_);
    update();
}

// A minimum above the maximum makes the old maximum the new minimum: 150 on 0 to 100 gives 100 to
// 150.
void RangeSlider::setMinimum(int aMinimum) {
    if (aMinimum <= maximum_) {
        minimum_ = aMinimum;
    } else {
        minimum_ = maximum_;
        maximum_ = aMinimum;
    }
    RangeChanged();
}

void RangeSlider::setMaximum(int aMaximum) {
    if (aMaximum >= minimum_) {
        maximum_ = aMaximum;
    } else {
        maximum_ = minimum_;
        minimum_ = aMaximum;
    }
    RangeChanged();
}

void RangeSlider::RangeChanged() {
    // Comes before the setters, because listeners to their signals may ask for handle positions,
    // which are computed from interval_.
    interval_ = SaturatedDifference(maximum_, minimum_);
    update();
    setLowerValue(minimum_);
    setUpperValue(maximum_);
    emit rangeChanged(minimum_, maximum_);
}

void RangeSlider::SetRange(int minimum, int maximum) {
    setMinimum(minimum);
    setMaximum(maximum);
}

void RangeSlider::mousePressEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const int a = Along(event->pos());
    const int c = Across(event->pos());
    const int p1 = FirstHandleStart();
    const int p2 = SecondHandleStart();
    if (HandleRect(p2).contains(event->pos())) {
        upper_pressed_ = true;
        lower_pressed_ = false;
        // The pointer's distance from the handle's centre, 5 pixels in from its start. It keeps
        // the handle from jumping to the pointer on the first move: a press at 73 on a handle
        // starting at 70 stores -2.
        press_offset_ = a - p2 - 5;
    } else if (HandleRect(p1).contains(event->pos())) {
        lower_pressed_ = true;
        press_offset_ = a - p1 - 5;
    } else {
        lower_pressed_ = false;
        upper_pressed_ = false;
    }
    const int extentAcross = orientation_ == Qt::Horizontal ? height() : width();
    if (!(c > 1 && c <= extentAcross - 2)) {
        return;
    }
    // Below 10 the division would give 0 and a click would change nothing.
    const int step = interval_ >= 10 ? interval_ / 10 : 1;
    if (a < p1) {
        setLowerValue(lower_value_ - step);
        return;
    }
    // A press on a shown handle ends here without a step; past the far edge of the second handle
    // it raises the upper value.
    if ((a <= p1 + kHandle && LowerShown()) || (a >= p2 && UpperShown())) {
        if (a > p2 + kHandle) {
            setUpperValue(upper_value_ + step);
        }
        return;
    }
    if (Both()) {
        // The nearer handle steps towards the click. With handles at 70 and 219 the gap is 138
        // pixels, so a click before 150 raises the lower value and one from 150 on reduces the
        // upper.
        if (a - p1 - kHandle < (p2 - p1 - kHandle) / 2) {
            setLowerValue(std::min(lower_value_ + step, upper_value_));
        } else {
            setUpperValue(std::max(upper_value_ - step, lower_value_));
        }
    } else if (LowerShown()) {
        setLowerValue(std::min(lower_value_ + step, upper_value_));
    } else if (UpperShown()) {
        setUpperValue(std::max(upper_value_ - step, lower_value_));
    }
}

void RangeSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const int a = Along(event->pos());
    const int p1 = FirstHandleStart();
    const int p2 = SecondHandleStart();
    int value = 0;
    if (lower_pressed_ && LowerShown()) {
        // Without the offset, a is where the handle's centre would be, and 5 more is its last
        // pixel. Once that passes the start of the second handle, the lower value takes the upper
        // one.
        if (p2 < a - press_offset_ + 5) {
            value = upper_value_;
        } else if (!ValueAt(static_cast<double>(a) - press_offset_ - 6, value)) {
            return;
        }
        setLowerValue(value);
    } else if (upper_pressed_ && UpperShown()) {
        // An upper handle touching the lower one has its centre 11 + 5 = 16 pixels after p1, so
        // 16.5 catches that and anything closer. A lone handle has no neighbour to clear, hence
        // half a handle.
        const double k = Both() ? 1.5 : 0.5;
        if (a - press_offset_ < k * kHandle + p1) {
            value = lower_value_;
        } else if (!ValueAt(static_cast<double>(a) - (Both() ? kHandle : 0) - press_offset_ - 6, value)) {
            return;
        }
        setUpperValue(value);
    }
}

void RangeSlider::mouseReleaseEvent(QMouseEvent* /*event*/) {
    // The release of any button signals and ends a drag, whether or not a handle was held.
    emit sliderReleased();
    lower_pressed_ = false;
    upper_pressed_ = false;
}

void RangeSlider::changeEvent(QEvent* event) {
    // Only the enabled state changes the picture; the slider paints itself.
    if (event->type() == QEvent::EnabledChange) {
        fill_colour_ = isEnabled() ? enabled_colour_ : disabled_colour_;
        update();
    }
}

void RangeSlider::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    QPen pen(QBrush(QColor(0x2A, 0x82, 0xDA)), 0.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.setRenderHint(QPainter::Qt4CompatiblePainting, true);
    painter.setBrush(fill_colour_);
    const QRect groove = GrooveRect();
    painter.drawRoundedRect(groove, 1, 1, Qt::AbsoluteSize);

    pen.setColor(QColor(187, 187, 187));
    pen.setWidth(0);
    // The painter keeps its own copy of the pen, so a changed pen has to be set again.
    painter.setPen(pen);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(fill_colour_);
    const QRectF first = HandleRect(FirstHandleStart());
    const QRectF second = HandleRect(SecondHandleStart());
    if (LowerShown()) {
        painter.drawRoundedRect(first, 4, 4);
    }
    if (UpperShown()) {
        painter.drawRoundedRect(second, 4, 4);
    }

    painter.setRenderHint(QPainter::Antialiasing, false);
    QRectF selection = groove;
    if (orientation_ == Qt::Horizontal) {
        // Runs between the inner edges of the handles, or to the outer edge of the place a hidden
        // one would take. QRectF::right is left plus width, so handles at 70 and 219 give 81.5 to
        // 218.5.
        selection.setLeft((LowerShown() ? first.right() : first.left()) + 0.5);
        selection.setRight((UpperShown() ? second.left() : second.right()) - 0.5);
    } else {
        selection.setTop((LowerShown() ? first.bottom() : first.top()) + 0.5);
        selection.setBottom((UpperShown() ? second.top() : second.bottom()) - 0.5);
    }
    painter.fillRect(selection, fill_colour_);
    painter.drawRects(&selection, 1);
}

}  // namespace Quorvane::ui
