/*
 * Places, outlines and paints a popup balloon whose arrow points at an anchor. PlaceBalloon is
 * pure geometry: it asks a callback for the size on a side, tries the opposite side once if the
 * first does not fit, and returns window, body and arrow. popup(QPoint) feeds it the screen and
 * SizeForSide, merges body and arrow into outline_ for paintEvent, shows the window and starts the
 * timer behind checkActiveWindow. show() and hide() both run setVisible, which unchecks the button
 * and stops the timer, so whoever opens the panel must check the button and start the timer after
 * show().
 */
#include "common/desktop/QSexyToolTip.h"

#include <QAbstractButton>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace Quorvane::ui {

namespace {

// Moves the arrow's points from index from onwards. Point 0 is the tip and 1 and 2 are the base
// corners, so from 0 moves the whole arrow and from 1 only its base.
void ShiftX(QPolygon& arrow, int from, int by) {
    for (int i = from; i < arrow.size(); ++i) {
        arrow[i].rx() += by;
    }
}

void ShiftY(QPolygon& arrow, int from, int by) {
    for (int i = from; i < arrow.size(); ++i) {
        arrow[i].ry() += by;
    }
}

// How far the tip, the base corners and the body move along one axis.
struct AxisFit {
    // Tip and base are offsets within the body, so they run against move: when the body slides
    // right, the tip slides left by as much and stays on the anchor.
    int tip = 0;
    int base = 0;
    int move = 0;
};

// Example with extent 200, straight 26 and a screen ending at 999: an anchor at 990 gives low 890
// and high 1089. Then tip is min(90, 100) = 90, base is min(90, 74) = 74 and move is -90. The base
// stops early so that its corners stay off the rounded ones, and the arrow leans. A body wider
// than the screen is aligned to the low edge, which is tested first.
AxisFit FitAcross(int low, int high, int screenLow, int screenHigh, int extent, int straight) {
    AxisFit fit;
    if (low < screenLow) {
        fit.tip = std::max(low - screenLow, -extent / 2);
        fit.base = std::max(low - screenLow, straight - extent / 2);
        fit.move = screenLow - low;
    } else if (high >= screenHigh) {
        fit.tip = std::min(high - screenHigh, extent / 2);
        fit.base = std::min(high - screenHigh, extent / 2 - straight);
        fit.move = screenHigh - high;
    }
    return fit;
}

}  // namespace

BalloonPlacement PlaceBalloon(const QPoint& pt, int preferredSide, const QRect& screen,
                              const BalloonShape& shape, const std::function<QSize(int side)>& sizeForSide) {
    const int P = shape.pen_width;
    const int H = shape.arrow_height;
    const int W = shape.arrow_half_width;
    const int R = shape.radius;
    int side = preferredSide;
    bool secondTry = false;
    QRect rect;
    QPolygon arrow;
    // Runs at most twice, since the second pass accepts whatever it gets. An anchor at y 750 on a
    // screen 800 high, with a panel 100 high, reaches 849 below; above, it starts at 650 and fits.
    for (;;) {
        // Asked again for each side, because the size may depend on where the arrow is. The last
        // call is for the side that is returned, so SizeForSide leaves the layout with the
        // matching margins.
        const QSize size = sizeForSide(side);
        const int width = size.width();
        const int height = size.height();
        switch (side) {
            case 2:
                rect = QRect(pt.x() - width / 2, pt.y() - height, width, height);
                arrow = QPolygon({QPoint(0, 0), QPoint(W, -H), QPoint(-W, -H)});
                break;
            case 1:
                rect = QRect(pt.x(), pt.y() - height / 2, width, height);
                arrow = QPolygon({QPoint(0, 0), QPoint(H, W), QPoint(H, -W)});
                break;
            case 0:
                rect = QRect(pt.x() - width, pt.y() - height / 2, width, height);
                arrow = QPolygon({QPoint(0, 0), QPoint(-H, W), QPoint(-H, -W)});
                break;
            default:
                // Written back so that the axis choice and the later switches see a known side.
                side = 3;
                rect = QRect(pt.x() - width / 2, pt.y(), width, height);
                arrow = QPolygon({QPoint(0, 0), QPoint(W, H), QPoint(-W, H)});
                break;
        }
        // Along the other axis the body slides into the screen; the tip
        // stays on the anchor, the base within the straight part of the body.
        if (side == 2 || side == 3) {
            const AxisFit fit =
                FitAcross(rect.left(), rect.right(), screen.left(), screen.right(), width, W + R);
            ShiftX(arrow, 0, fit.tip);
            // The base has already moved along with the tip, so only the difference is added.
            ShiftX(arrow, 1, fit.base - fit.tip);
            rect.translate(fit.move, 0);
        } else {
            const AxisFit fit =
                FitAcross(rect.top(), rect.bottom(), screen.top(), screen.bottom(), height, W + R);
            ShiftY(arrow, 0, fit.tip);
            ShiftY(arrow, 1, fit.base - fit.tip);
            rect.translate(0, fit.move);
        }
        bool accept = secondTry;
        int other = side;
        switch (side) {
            case 3:
                if (rect.top() < screen.top()) {
                    rect.moveTop(screen.top());
                }
                accept = accept || rect.bottom() < screen.bottom();
                other = 2;
                break;
            case 2:
                if (rect.bottom() > screen.bottom()) {
                    rect.moveBottom(screen.bottom());
                }
                accept = accept || rect.top() >= screen.top();
                other = 3;
                break;
            case 1:
                if (rect.left() < screen.left()) {
                    // The anchor lies left of the screen; flipping to side 0 would push the panel
                    // further out, so it is moved in and accepted.
                    rect.moveLeft(screen.left());
                    accept = true;
                }
                accept = accept || rect.right() < screen.right();
                other = 0;
                break;
            default:
                if (rect.right() > screen.right()) {
                    rect.moveRight(screen.right());
                    accept = true;
                } else if (!(rect.left() < screen.left())) {
                    accept = true;
                }
                other = 1;
                break;
        }
        if (accept) {
            break;
        }
        side = other;
        secondTry = true;
    }

    BalloonPlacement placement;
    placement.side = side;
    placement.geometry = rect;
    const int width = rect.width();
    const int height = rect.height();
    switch (side) {
        case 3:
            // The tip goes one pixel inside the window's edge and therefore lies one pixel off the
            // anchor.
            arrow.translate(width / 2, 1);
            // The body starts at H - P, so after popup insets it by the pen width it still
            // overlaps the arrow's base: with the defaults its outline begins at 16 and the base
            // lies at 17. Without the overlap the two shapes would not merge into one outline.
            placement.body = QRect(0, H - P, width, height - H);
            break;
        case 2:
            arrow.translate(width / 2, height - 1);
            placement.body = QRect(0, 0, width, height + P - H);
            break;
        case 1:
            arrow.translate(1, height / 2);
            placement.body = QRect(H - P, 0, width - H, height);
            break;
        default:
            arrow.translate(width - 1, height / 2);
            placement.body = QRect(0, 0, width + P - H, height);
            break;
    }
    placement.arrow = arrow;
    return placement;
}

QSexyToolTip::QSexyToolTip(QWidget* parent) : QWidget(nullptr) {
    if (parent != nullptr) {
        setParent(parent);
        connect(parent, &QObject::destroyed, this, &QObject::deleteLater);
    }
    // Must follow setParent, which resets the window flags; set earlier, they would be lost and
    // the panel would become a plain child inside its parent.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    activation_timer_ = new QTimer(this);
    connect(activation_timer_, &QTimer::timeout, this, &QSexyToolTip::checkActiveWindow);
}

void QSexyToolTip::AttachToButton(QAbstractButton* button) {
    // The panel keeps bare pointers and does not own the button, which has to outlive it.
    anchor_ = button;
    anchor_button_ = button;
    connect(button, &QAbstractButton::clicked, this, qOverload<>(&QSexyToolTip::popup));
}

// Only remembers the widget so it can be shown and hidden with the panel. Putting it into the
// panel's layout is up to the caller.
void QSexyToolTip::SetContentWidget(QWidget* content) {
    content_ = content;
}

QPoint QSexyToolTip::AnchorPoint() const {
    if (anchor_ == nullptr) {
        return QCursor::pos();
    }
    if (QWidget* parent = anchor_->parentWidget()) {
        // An anchor's geometry is in its parent's coordinates, so the parent does the mapping; an
        // anchor without a parent maps its own rectangle below.
        return parent->mapToGlobal(anchor_->geometry().center());
    }
    return anchor_->mapToGlobal(anchor_->rect().center());
}

QRect QSexyToolTip::ScreenAt(const QPoint& pt) const {
    QScreen* screen = QGuiApplication::screenAt(pt);
    if (screen == nullptr && anchor_ != nullptr) {
        screen = anchor_->screen();
    }
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->geometry() : QRect(0, 0, 1920, 1080);
}

QSize QSexyToolTip::SizeForSide(int side) {
    QLayout* panelLayout = layout();
    if (panelLayout == nullptr) {
        return size();
    }
    const int P = shape_.pen_width;
    const int M = margin_;
    const int H = shape_.arrow_height;
    const int plain = P + M;
    const int arrowSide = M + H;
    // The side with the arrow gets M + H so that the content stays clear of it. With the defaults
    // that is 22 against 7 on the other sides.
    panelLayout->setContentsMargins(side == 1 ? arrowSide : plain, side == 3 ? arrowSide : plain,
                                    side == 0 ? arrowSide : plain, side == 2 ? arrowSide : plain);
    panelLayout->update();
    // Recomputes the layout at once, so that the minimum read next belongs to the new margins.
    panelLayout->activate();
    const QSize minimum = panelLayout->minimumSize();
    return QSize(minimum.width() + 2 * M + 2 * P + H, minimum.height() + 2 * M + 2 * P + H);
}

void QSexyToolTip::popup() {
    // Tested before shown_: the panel has already closed itself, so without this the same click
    // would open it again.
    if (swallow_next_click_) {
        // The click that raced with the panel closing itself.
        swallow_next_click_ = false;
        return;
    }
    if (shown_) {
        hide();
        shown_ = false;
        return;
    }
    // Layouts leave out hidden widgets, and hideEvent hides the content, so it has to be shown
    // again before the panel is measured.
    if (content_ != nullptr && content_->isHidden()) {
        content_->show();
    }
    popup(AnchorPoint());
    if (anchor_button_ != nullptr) {
        // Comes after popup(QPoint), whose show() unchecks the button through setVisible.
        anchor_button_->setChecked(true);
    }
    shown_ = true;
}

void QSexyToolTip::popup(QPoint pt) {
    // Sent before measuring, so content changed by a listener still counts for the size.
    emit preshow();
    const BalloonPlacement placement = PlaceBalloon(pt, preferred_side_, ScreenAt(pt), shape_,
                                                    [this](int side) { return SizeForSide(side); });
    side_ = placement.side;
    body_ = placement.body;
    arrow_ = placement.arrow;
    setGeometry(placement.geometry);
    const int P = shape_.pen_width;
    QPainterPath body;
    body.addRoundedRect(QRectF(body_.adjusted(P, P, -P, -P)), shape_.radius, shape_.radius, Qt::AbsoluteSize);
    QPainterPath arrow;
    arrow.addPolygon(QPolygonF(arrow_));
    arrow.closeSubpath();
    // The union removes the line between body and arrow, so the border runs around both as one
    // shape.
    outline_ = body.united(arrow);
    show();
    activateWindow();
    activation_timer_->start(100);
    emit shown();
}

void QSexyToolTip::setVisible(bool visible) {
    // Set before the base call, which can deliver resize and show events; reposition reads shown_
    // while handling them.
    shown_ = visible;
    QWidget::setVisible(visible);
    if (anchor_button_ != nullptr) {
        anchor_button_->setChecked(false);
    }
    activation_timer_->stop();
}

void QSexyToolTip::reposition() {
    if (shown_) {
        popup(AnchorPoint());
    }
}

void QSexyToolTip::checkActiveWindow() {
    if (isActiveWindow() || !auto_hide || (anchor_ != nullptr && anchor_->hasFocus())) {
        // The timer keeps running on this path, so the check repeats every 100 ms until the panel
        // closes.
        return;
    }
    if (anchor_button_ != nullptr && anchor_button_->isDown()) {
        // The press on the button took the activation away, and its click follows on release;
        // popup() has to ignore that one click.
        swallow_next_click_ = true;
    }
    activation_timer_->stop();
    hide();
    setGraphicsEffect(nullptr);
    // Emitted only when the panel closes itself; closing by the button or by Escape goes through
    // hide() alone.
    emit hidden();
}

void QSexyToolTip::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
    }
    QWidget::keyPressEvent(event);
}

void QSexyToolTip::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(fill_colour_);
    painter.setPen(QPen(border_colour_, shape_.pen_width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawPath(outline_);
}

void QSexyToolTip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new size moves the arrow's place, so the placement is computed again. This settles because
    // an unchanged size causes no further resize event.
    reposition();
}

void QSexyToolTip::showEvent(QShowEvent* event) {
    if (content_ != nullptr) {
        content_->show();
    }
    QWidget::showEvent(event);
}

void QSexyToolTip::hideEvent(QHideEvent* event) {
    if (content_ != nullptr) {
        content_->hide();
    }
    QWidget::hideEvent(event);
}

}  // namespace Quorvane::ui
