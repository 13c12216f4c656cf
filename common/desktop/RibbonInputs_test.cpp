// The styled inputs: the wheel and stray clicks change nothing.

#include "common/desktop/RibbonInputs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

using namespace Quorvane::ui;

// Counts the slider's press events.
class PressCounter : public QWidget {
public:
    int presses = 0;
    bool event(QEvent* event) override {
        if (event->type() == static_cast<QEvent::Type>(kSliderPressedEvent)) {
            ++presses;
            return true;
        }
        // Everything else must reach QWidget, or the parent could not be shown and painted as
        // usual.
        return QWidget::event(event);
    }
};

// Sends one notch of the wheel towards the user; Qt counts 120 units per notch. Going through
// QApplication lets an event the target ignores travel on to its parents, so a leak would show as
// scrolling of the area.
void Wheel(QWidget* target) {
    const QPoint at = target->rect().center();
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(0, -120), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

TEST(StyledInputs, TheWheelOverTheInputsInAScrollAreaChangesNothing) {
    QScrollArea area;
    auto* content = new QWidget();
    auto* layout = new QVBoxLayout(content);
    auto* combo = new DisableScrollComboBox(content);
    combo->addItems({"a", "b", "c"});
    // The start values lie inside their ranges, so a step in either direction would be noticed.
    combo->setCurrentIndex(1);
    auto* slider = new DisableScrollSlider(Qt::Horizontal, content);
    slider->setRange(0, 100);
    slider->setValue(40);
    auto* spin = new RibbonSpinBox(content);
    spin->setValue(7);
    auto* doubleSpin = new RibbonDoubleSpinBox(content);
    doubleSpin->setValue(2.5);
    layout->addWidget(combo);
    layout->addWidget(slider);
    layout->addWidget(spin);
    layout->addWidget(doubleSpin);
    // Makes the content far taller than the 200 pixel area, so that the vertical scroll bar has
    // somewhere to go.
    layout->addSpacing(2000);
    // The area takes ownership of the content, so the inputs are destroyed with it at the end of
    // the test.
    area.setWidget(content);
    area.resize(300, 200);
    area.show();
    area.verticalScrollBar()->setValue(0);
    Wheel(combo);
    Wheel(slider);
    spin->setFocus();
    Wheel(spin);
    doubleSpin->setFocus();
    Wheel(doubleSpin);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(slider->value(), 40);
    EXPECT_EQ(spin->value(), 7) << "not even with the focus";
    EXPECT_DOUBLE_EQ(doubleSpin->value(), 2.5);
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);
    EXPECT_EQ(combo->maxVisibleItems(), 10);
    EXPECT_EQ(combo->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST(StyledInputs, AGroovePressNeverPagesTheSliderButTheParentHearsIt) {
    PressCounter parent;
    auto* slider = new DisableScrollSlider(Qt::Horizontal, &parent);
    slider->setRange(0, 100);
    slider->setValue(10);
    // At value 10 of 100 the handle sits near the left end of the 300 pixels, which puts the press
    // at x = 280 on the groove.
    slider->setGeometry(0, 0, 300, 30);
    parent.show();
    // Created after setValue(10), so that change is not counted.
    QSignalSpy changed(slider, &QSlider::valueChanged);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(280, 15));
    // Held down: QSlider would repeat the page step.
    QTest::qWait(800);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(280, 15));
    EXPECT_EQ(slider->value(), 10);
    EXPECT_EQ(changed.count(), 0);
    // One event for the whole press, however long the button was held.
    EXPECT_EQ(parent.presses, 1);
    // A move without a button changes nothing.
    QTest::mouseMove(slider, QPoint(150, 15));
    EXPECT_EQ(slider->value(), 10);
    // A slider without a parent sends nothing and survives.
    DisableScrollSlider alone(Qt::Horizontal);
    // The value is still 0 with the handle at the left, so x = 190 is a groove press again, this
    // time with parentWidget() null.
    alone.resize(200, 30);
    QTest::mousePress(&alone, Qt::LeftButton, Qt::NoModifier, QPoint(190, 15));
    QTest::mouseRelease(&alone, Qt::LeftButton, Qt::NoModifier, QPoint(190, 15));
}

TEST(StyledInputs, SpinBoxesListAndTexts) {
    RibbonSpinBox spin;
    EXPECT_EQ(spin.buttonSymbols(), QAbstractSpinBox::NoButtons);
    EXPECT_EQ(spin.contextMenuPolicy(), Qt::NoContextMenu);
    spin.setRange(0, 100);
    spin.show();
    spin.setFocus();
    // Removing the arrows must not remove stepping by key: from 0 the value goes up by one.
    QTest::keyClick(&spin, Qt::Key_Up);
    EXPECT_EQ(spin.value(), 1);
    RibbonDoubleSpinBox decimals;
    EXPECT_EQ(decimals.decimals(), 3);

    RibbonListWidget list;
    list.addItem("one");
    list.show();
    QSignalSpy doubleClicked(&list, &QListWidget::itemDoubleClicked);
    // visualItemRect is in viewport coordinates, which is why the double click goes to the
    // viewport and not to the list itself.
    const QPoint row = list.visualItemRect(list.item(0)).center();
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, row);
    EXPECT_EQ(doubleClicked.count(), 0);

    QLabel label;
    SetLabelWarningStyle(&label, true);
    EXPECT_TRUE(label.styleSheet().startsWith("QLabel{color:#FF0000;}"));
    SetWidgetTextColor(&label, QColor("#123456"));
    // Checks the disabled group because a palette change made for the active group alone would
    // miss it.
    EXPECT_EQ(label.palette().color(QPalette::Disabled, QPalette::Text), QColor("#123456"));
    QGroupBox box;
    ApplyGroupBoxStyle(&box);
    EXPECT_TRUE(box.styleSheet().contains("margin-top: 0ex;"));
    // The default margin must be gone, which proves that the text replacement found its match.
    EXPECT_FALSE(box.styleSheet().contains("5ex"));
    DisableScrollSlider styled(Qt::Horizontal);
    // Pins how Px treats fractions: 5.5 gives 5 and 6.5 gives 6, where rounding to nearest would
    // turn 5.5 into 6.
    EXPECT_TRUE(styled.styleSheet().contains("margin:-5 0px -5 0px;border-radius:6px;"));
}

}  // namespace
