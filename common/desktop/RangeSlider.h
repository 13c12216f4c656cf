#pragma once

// A painted two-handle slider selecting [lower, upper] inside [minimum,
// maximum]; a click beside a handle steps it by a tenth of the range.

#include <QColor>
#include <QRect>
#include <QWidget>

namespace Quorvane::ui {

class RangeSlider : public QWidget {
    Q_OBJECT

public:
    // Bit 1: the lower handle is shown, bit 2: the upper one.
    enum HandleOption { kLowerHandle = 1, kUpperHandle = 2, kBothHandles = 3 };

    RangeSlider(Qt::Orientation orientation, int handleOptions, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

    void SetRange(int minimum, int maximum);
    int GetLowerValue() const { return lower_value_; }
    int GetUpperValue() const { return upper_value_; }
    int GetMinimum() const { return minimum_; }
    int GetMaximum() const { return maximum_; }
    QColor GetFillColor() const { return fill_colour_; }

    // Geometry, exposed for the owners' hit tests and the tests.
    int FirstHandleStart() const;
    int SecondHandleStart() const;
    QRect HandleRect(int start) const;
    QRect GrooveRect() const;

signals:
    void lowerValueChanged(int aLowerValue);
    void upperValueChanged(int aUpperValue);
    void rangeChanged(int aMin, int aMax);
    void sliderReleased();

public slots:
    void setLowerValue(int aLowerValue);
    void setUpperValue(int aUpperValue);
    void setMinimum(int aMinimum);
    void setMaximum(int aMaximum);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool Both() const { return handle_options_ == kBothHandles; }
    bool LowerShown() const { return (handle_options_ & kLowerHandle) != 0; }
    bool UpperShown() const { return (handle_options_ & kUpperHandle) != 0; }
    int Along(const QPoint& point) const;
    int Across(const QPoint& point) const;
    int UsableLength() const;
    int Clamped(int value) const;
    // The value at a handle centre; none while the range or the usable length is empty.
    bool ValueAt(double position, int& value) const;
    int HandleStart(int value, int extra) const;
    // Every change of the range selects the whole range.
    void RangeChanged();

    int minimum_ = 0;
    int maximum_ = 100;
    int lower_value_ = 0;
    int upper_value_ = 100;
    bool lower_pressed_ = false;
    bool upper_pressed_ = false;
    int interval_ = 100;
    int press_offset_ = 0;
    QColor enabled_colour_{42, 130, 218};
    QColor disabled_colour_{Qt::darkGray};
    QColor fill_colour_{42, 130, 218};
    Qt::Orientation orientation_;
    int handle_options_;
};

}  // namespace Quorvane::ui
