#pragma once

// A balloon-shaped popup panel: a rounded body with an arrow whose tip
// points at its anchor button's centre. It opens on the preferred side,
// flips once when it would leave the screen, slides back into the screen
// along the other axis and closes on its button, on Escape, or by itself
// when its window loses activation.

#include <QColor>
#include <QPainterPath>
#include <QPolygon>
#include <QRect>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QTimer;

namespace Quorvane::ui {

// Where a balloon goes: its window rectangle in screen coordinates, body
// and arrow (tip first) in its own coordinates, and the side it took.
struct BalloonPlacement {
    QRect geometry;
    QRect body;
    QPolygon arrow;
    int side = 3;
};

struct BalloonShape {
    int radius = 10;
    int arrow_half_width = 16;
    int arrow_height = 16;
    int pen_width = 1;
};

// Sides: 0 left of the anchor, 1 right, 2 above, 3 below. sizeForSide
// gives the panel's size with the arrow on that side.
BalloonPlacement PlaceBalloon(const QPoint& anchor, int preferredSide, const QRect& screen,
                              const BalloonShape& shape, const std::function<QSize(int side)>& sizeForSide);

class QSexyToolTip : public QWidget {
    Q_OBJECT

public:
    explicit QSexyToolTip(QWidget* parent);

    void AttachToButton(QAbstractButton* button);
    void SetContentWidget(QWidget* content);
    QWidget* GetContentWidget() const { return content_; }
    void SetMargin(int margin) { margin_ = margin; }
    void SetPreferredSide(int side) { preferred_side_ = side; }
    bool IsShown() const { return shown_; }
    const QRect& GetBody() const { return body_; }
    const QPolygon& GetArrow() const { return arrow_; }
    int GetSide() const { return side_; }

    // Hides itself once its window is no longer active.
    bool auto_hide = true;

signals:
    void preshow();
    void shown();
    void hidden();

public slots:
    void popup(QPoint pt);
    // Toggles: the anchor button's click.
    void popup();
    void setVisible(bool visible) override;
    void reposition();

private slots:
    void checkActiveWindow();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPoint AnchorPoint() const;
    // The screen at pt, else the anchor's, else the primary one.
    QRect ScreenAt(const QPoint& pt) const;
    QSize SizeForSide(int side);

    QWidget* content_ = nullptr;
    QTimer* activation_timer_ = nullptr;
    BalloonShape shape_;
    int preferred_side_ = 3;
    int side_ = 3;
    QRect body_;
    QPolygon arrow_;
    QColor fill_colour_{"#3B4045"};
    QColor border_colour_{"#76797C"};
    QWidget* anchor_ = nullptr;
    QPainterPath outline_;
    QAbstractButton* anchor_button_ = nullptr;
    int margin_ = 6;
    bool shown_ = false;
    bool swallow_next_click_ = false;
};

}  // namespace Quorvane::ui
