/*
 * Styles Qt's input widgets for the dark look in their constructors and cuts down their mouse and
 * wheel handling by overriding event handlers. Sizes built with Px go through
 * utility::ToScreenPixels once, when the widget is made, and stay fixed in its style sheet. The
 * slider's press, move and release handlers share groove_press_, which a press sets and the
 * release clears. The free functions at the end restyle widgets the caller passes in and keep no
 * state.
 */
#include "common/desktop/RibbonInputs.h"

#include "common/desktop/ScreenPixels.h"

#include <algorithm>

#include <QApplication>
#include <QColor>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QListView>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

namespace Quorvane::ui {

namespace {

// Gives the bare number without a unit, for splicing into a style sheet.
QString Px(float value) {
    return QString::number(utility::ToScreenPixels(value));
}

// ApplyGroupBoxStyle searches this text for the exact words "margin-top: 5ex;", which the two
// literals form once joined. Spelled differently here, the replacement would match nothing and
// silently leave the margin.
const char* kGroupBoxStyle =
    "QGroupBox{border-color: #3B4045;background:#3B4045;border-width: 1px;border-style: solid;margin-top: "
    "5ex;}QGroupBox::title{subcontrol-origin: margin;subcontrol-position: top center;left: 10px;margin-left: "
    "2px;padding: 3px;}";

}  // namespace

// Checked and unchecked each pair with enabled and disabled, so four pictures are needed. The
// "focus" pictures are the normal enabled look, whether or not the box has the focus.
RibbonCheckBox::RibbonCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    setStyleSheet(
        QString("QCheckBox{spacing: 5px;outline: none;color: #eff0f1;margin - bottom: "
                "2px;}QCheckBox::indicator{width:") +
        Px(15) + "px;height: " + Px(15) +
        "px;}QCheckBox:disabled{color: #96999C;}QCheckBox::indicator:unchecked{\timage: "
        "url(:/window/Window/checkbox_unchecked_focus.png);}QCheckBox::indicator:checked{\timage: "
        "url(:/window/Window/checkbox_checked_focus.png);}QCheckBox::indicator:checked:disabled{image: "
        "url(:/window/Window/checkbox_checked.png);}QCheckBox::indicator:unchecked:disabled{image: "
        "url(:/window/Window/checkbox_unchecked.png);}");
}

RibbonSpinBox::RibbonSpinBox(QWidget* parent) : QSpinBox(parent) {
    setStyleSheet(
        "QSpinBox{border:1px solid #242424;}QSpinBox:disabled{background:#3B4045;}QSpinBox::up-button, "
        "QSpinBox::down-button{width:0px;}");
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    // With this policy Qt leaves the context menu event to the parent widget.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAlignment(Qt::AlignRight);
}

RibbonDoubleSpinBox::RibbonDoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {
    setStyleSheet(
        "QDoubleSpinBox{border:1px solid "
        "#242424;}QDoubleSpinBox:disabled{background:#3B4045;}QDoubleSpinBox::"
        "up-button, QDoubleSpinBox::down-button{width:0px;}");
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Rounds the stored value as well as the text: setValue(1.23456) leaves 1.235.
    setDecimals(3);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAlignment(Qt::AlignRight);
}

// The base handler would step the value. As nothing here calls ignore(), the event stays accepted
// and a scroll area around the box does not scroll either.
void RibbonSpinBox::wheelEvent(QWheelEvent* /*event*/) {}

void RibbonDoubleSpinBox::wheelEvent(QWheelEvent* /*event*/) {}

RibbonLabel::RibbonLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setStyleSheet(
        "QToolTip{color: #404040; background-color: #FFFFE1;}QLabel{color:#eff0f1;}QLabel:disabled{color: "
        "#96999C;}");
}

RibbonListWidget::RibbonListWidget(QWidget* parent) : QListWidget(parent) {}

// The base handler is left out because it would emit itemDoubleClicked and could open an item
// editor.
void RibbonListWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void RibbonListWidget::mouseMoveEvent(QMouseEvent* event) {
    // With the left button down the base handler would extend the selection or start a drag. Other
    // moves still reach it, which keeps hover working.
    if (event->buttons() & Qt::LeftButton) {
        event->ignore();
        return;
    }
    QListView::mouseMoveEvent(event);
}

void RibbonListWidget::contextMenuEvent(QContextMenuEvent* event) {
    (void)itemAt(event->pos());
    event->accept();
}

QRibbonGroupBox::QRibbonGroupBox(QWidget* parent) : QGroupBox(parent) {
    setStyleSheet(kGroupBoxStyle);
    setFont(QFont("Microsoft YaHei", 9));
}

DisableScrollComboBox::DisableScrollComboBox(QWidget* parent) : QComboBox(parent) {
    setContextMenuPolicy(Qt::NoContextMenu);
    // The combo box takes ownership of the view. It must be set before view() is used below, or
    // the scroll bar policy would go to the view being replaced.
    setView(new QListView());
    // combobox-popup: 0 asks for a list popup instead of a menu-like one, which would ignore the
    // limit of 10 visible rows.
    setStyleSheet(
        QString("QComboBox{combobox-popup: 0;}\t\tQComboBox QAbstractItemView::item { min-height: ") +
        Px(22) + "px; }");
    setMaxVisibleItems(10);
    view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void DisableScrollComboBox::wheelEvent(QWheelEvent* event) {
    // Accepted and dropped: neither the box nor the view around it scrolls.
    event->accept();
}

DisableScrollSlider::DisableScrollSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent) {
    // The negative margins let the handle stand out over the thin groove: 3 + 2 * 5.5 = 14 high
    // against 10 + 2 * 2 = 14 wide, before conversion to screen pixels, so a radius of 6.5 makes
    // it nearly round. Every rule is for the horizontal slider; a vertical one gets none of them.
    setStyleSheet(
        QString("QSlider::handle:horizontal{border:") + Px(2) + "px solid #BBBBBB;width:" + Px(10) +
        "px; background: #2A82DA;margin:-" + Px(5.5f) + " 0px -" + Px(5.5f) +
        " 0px;border-radius:" + Px(6.5f) +
        "px;}QSlider::handle:horizontal:hover{background: #76a24f;}QSlider::groove:horizontal{border:1px "
        "solid #000000;background: #36393D;height:" +
        Px(3) + "px; border-radius: " + Px(2) + "px;}QSlider::sub-page:horizontal{border-radius: " + Px(2) +
        "px;background: #2A82DA;}QSlider::handle:horizontal:disabled{background: "
        "#3B4045;}QSlider::sub-page:horizontal:disabled{border:1px solid #3B4045;border-radius: " +
        Px(2) + "px;background: #285078;}");
}

void DisableScrollSlider::wheelEvent(QWheelEvent* event) {
    event->accept();
}

void DisableScrollSlider::mousePressEvent(QMouseEvent* event) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    // Asking the style gives the handle's place for the current value and style sheet, so the test
    // matches what is drawn.
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    groove_press_ = !handle.contains(event->pos());
    if (groove_press_) {
        // QSlider would page the value and repeat while the button is held.
        event->accept();
    } else {
        // Some styles jump to the pointer on a press. The old value is put back then, though
        // valueChanged has already gone out for the jump and goes out again for the return.
        const int value = this->value();
        QSlider::mousePressEvent(event);
        if (this->value() != value) {
            setValue(value);
        }
    }
    // Sent for groove and handle presses alike, after the value has settled. sendEvent returns
    // once the parent has handled the event, so a local event object is enough.
    if (QWidget* parent = parentWidget()) {
        QEvent pressed(static_cast<QEvent::Type>(kSliderPressedEvent));
        QApplication::sendEvent(parent, &pressed);
    }
}

void DisableScrollSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || groove_press_) {
        event->ignore();
        return;
    }
    QSlider::mouseMoveEvent(event);
}

void DisableScrollSlider::mouseReleaseEvent(QMouseEvent* event) {
    // The base class never saw this press, so it does not get the release either. Clearing the
    // flag lets the next press start afresh.
    if (groove_press_) {
        groove_press_ = false;
        event->accept();
        return;
    }
    QSlider::mouseReleaseEvent(event);
}

// Replaces the label's whole style sheet, so rules set on it earlier are gone. A disabled label is
// grey in both cases.
void SetLabelWarningStyle(QWidget* label, bool warning) {
    label->setStyleSheet(warning ? "QLabel{color:#FF0000;}QLabel:disabled{color: #96999C;}"
                                 : "QLabel{color:#eff0f1;}QLabel:disabled{color: #96999C;}");
}

// palette() gives a copy, so the change takes effect only with setPalette. A text colour from a
// style sheet still wins over the palette.
void SetWidgetTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setBrush(group, QPalette::Text, QBrush(color, Qt::SolidPattern));
    }
    widget->setPalette(palette);
}

void ApplyGroupBoxStyle(QWidget* box) {
    box->setStyleSheet(QString(kGroupBoxStyle).replace("margin-top: 5ex;", "margin-top: 0ex;"));
}

// The title, its font and the layout must be set before this call, as the margin is worked out
// once from them.
void KeepGroupBoxTitleClear(QGroupBox* box) {
    QLayout* layout = box->layout();
    if (layout == nullptr || box->title().isEmpty()) {
        return;
    }
    // The title's line with the style's 3 pixels of padding above and below
    // it, and a small gap before the first row.
    constexpr int kTitlePadding = 3;
    constexpr int kGap = 3;
    const int titleBottom = QFontMetrics(box->font()).height() + 2 * kTitlePadding;
    QMargins margins = layout->contentsMargins();
    // Only ever raises the margin, so a second call changes nothing. With a 16 pixel font height
    // the title ends at 16 + 6 = 22 and the rows start at 25: a top margin of 9 becomes 25, one of
    // 40 stays.
    margins.setTop(std::max(margins.top(), titleBottom + kGap));
    layout->setContentsMargins(margins);
}

}  // namespace Quorvane::ui
