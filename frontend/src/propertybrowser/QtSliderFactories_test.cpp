/*
 * Checks the editors that the slider factories build, in which a slider and a spin box or line
 * edit share one property. A bench supplies the manager, property and factory; its Editor()
 * returns a fresh widget whose parts the tests find by type. Moving the slider only changes the
 * text beside it, while a release, typing in the spin box or Return in the line edit writes to the
 * manager. Changes made in the manager travel back to the slider of an open editor. The other
 * cases cover the scale between doubles and int positions, refused input and widgets that are
 * deleted early.
 */
#include "propertybrowser/QtSliderFactories.h"
#include "propertybrowser/PropertyBrowserTestSupport.h"
#include "propertybrowser/ValueWidgetProvider.h"

#include <gtest/gtest.h>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <limits>
#include <memory>

namespace Quorvane::ui {
namespace {

using testing::RecordingBrowser;

template <class Manager, class Factory>
using SliderBench = testing::FactoryBench<Manager, Factory>;

// As the desktop kit's slider does: a press runs the slider's own handling,
// then sets back the value it had before the press; release still reports.
class RestoringSlider : public QSlider {
public:
    using QSlider::QSlider;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Read before the base handler runs, because the press itself may move the slider.
        const int before = value();
        QSlider::mousePressEvent(event);
        setValue(before);
    }
};

// Fills the style option by hand from the public getters, since QSlider's own initStyleOption is
// protected. The point is in the slider's coordinates, as QTest::mouseClick expects, and depends
// on its current size and value, so ask for it after any resize or value change.
QPoint HandleCentre(QSlider* slider) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
}

TEST(SliderFactoriesTest, IntSliderDragShowsAndReleaseCommitsOnce) {
    SliderBench<QtIntPropertyManager, QtIntSliderSpinBoxFactory> b;
    b.manager.setRange(b.property, 0, 100);
    b.manager.setValue(b.property, 10);
    QWidget* editor = b.Editor();
    auto* slider = editor->findChild<QSlider*>();
    auto* spin = editor->findChild<QSpinBox*>();
    // Created after the range and value are set, so those changes are not counted.
    QSignalSpy managerSpy(&b.manager, &QtIntPropertyManager::valueChanged);
    for (int position = 11; position <= 20; ++position) {
        slider->setValue(position);
        EXPECT_EQ(spin->value(), position);
    }
    // Ten moves of the slider have changed the spin box only.
    EXPECT_EQ(managerSpy.count(), 0);
    // setValue moves the slider without a press, so the release is emitted by hand.
    emit slider->sliderReleased();
    ASSERT_EQ(managerSpy.count(), 1);
    EXPECT_EQ(b.manager.value(b.property), 20);

    // Typing into the spin box commits; the slider follows the manager.
    spin->setValue(35);
    EXPECT_EQ(b.manager.value(b.property), 35);
    EXPECT_EQ(slider->value(), 35);
}

TEST(SliderFactoriesTest, DoubleSliderScaleAndTruncation) {
    struct Case {
        double value;
        int position;
    };
    // A position is value · 1000 cut toward zero: 0.0015 gives 1.5 and so 1, and -0.0015 gives -1,
    // where rounding down would give -2.
    const Case cases[] = {{2.5, 2500}, {0.0015, 1}, {-0.0015, -1}, {-10, -10000}};
    SliderBench<QtDoublePropertyManager, QtDoubleSliderSpinBoxFactory> b;
    b.manager.setDecimals(b.property, 3);
    b.manager.setRange(b.property, -10, 10);
    // Made after setDecimals, as the scale comes from the decimals at this moment: 10 · 1000 =
    // 10000.
    QWidget* editor = b.Editor();
    auto* slider = editor->findChild<QSlider*>();
    EXPECT_EQ(slider->minimum(), -10000);
    EXPECT_EQ(slider->maximum(), 10000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        b.manager.setValue(b.property, c.value);
        // A new editor tests the position set at creation, the older one the update through the
        // manager.
        QWidget* fresh = b.Editor();
        EXPECT_EQ(fresh->findChild<QSlider*>()->value(), c.position);
        EXPECT_EQ(slider->value(), c.position);  // the older editor follows
        delete fresh;
    }
    slider->setValue(1234);
    emit slider->sliderReleased();
    EXPECT_DOUBLE_EQ(b.manager.value(b.property), 1.234);
    EXPECT_EQ(editor->findChild<QDoubleSpinBox*>()->text(), "1.234");

    // New decimals change the spin box, not the slider's scale.
    b.manager.setDecimals(b.property, 1);
    EXPECT_EQ(editor->findChild<QDoubleSpinBox*>()->decimals(), 1);
    // With one decimal a new scale would have given 10 · 10 = 100.
    EXPECT_EQ(slider->maximum(), 10000);
}

// Scaled ends that do not fit an int must stop at its limits instead of overflowing.
TEST(SliderFactoriesTest, UnsetDoubleRangeSaturatesTheSlider) {
    SliderBench<QtDoublePropertyManager, QtDoubleSliderSpinBoxFactory> b;
    b.manager.setDecimals(b.property, 3);  // ±2147483647 · 1000 is far outside int
    auto* slider = b.Editor()->findChild<QSlider*>();
    EXPECT_EQ(slider->minimum(), std::numeric_limits<int>::min());
    EXPECT_EQ(slider->maximum(), std::numeric_limits<int>::max());
    // 2.1e12 · 1000 is 2.1e15, above the int maximum. NaN needs its own answer, because converting
    // it to int is undefined in C++.
    EXPECT_EQ(QtDoubleSliderSpinBoxFactory::SliderPosition(2.1e12, 3), std::numeric_limits<int>::max());
    EXPECT_EQ(QtDoubleSliderSpinBoxFactory::SliderPosition(std::nan(""), 3), 0);
}

// A click on the handle of the kit's slider restores its value and still
// reports a release: that must not commit a stale slider position over a
// value the manager got since the editor was made.
TEST(SliderFactoriesTest, ClickWithoutDragKeepsTheManagersValue) {
    // Kept in a local that outlives the loop below, so both cases run with the restoring slider.
    ValueWidgetProvider::SliderOverride restoring(
        [](QWidget* parent) { return new RestoringSlider(Qt::Horizontal, parent); });
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"int",
         [] {
             SliderBench<QtIntPropertyManager, QtIntSliderSpinBoxFactory> b;
             b.manager.setRange(b.property, 0, 100);
             b.manager.setValue(b.property, 10);
             QWidget* editor = b.Editor();
             // HandleCentre works from the slider's geometry, so the editor gets a definite size
             // first.
             editor->resize(300, 30);
             auto* slider = editor->findChild<QSlider*>();
             // Proves that the override took effect. A failed ASSERT leaves only this lambda, so
             // the double case still runs.
             ASSERT_NE(dynamic_cast<RestoringSlider*>(slider), nullptr);
             // The editor was made at 10; a release that wrote that old position back would undo
             // this 60.
             b.manager.setValue(b.property, 60);
             // Without this count the value checks would also pass if the click had missed the
             // slider.
             QSignalSpy released(slider, &QSlider::sliderReleased);
             QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, HandleCentre(slider));
             EXPECT_EQ(released.count(), 1);
             EXPECT_EQ(b.manager.value(b.property), 60);
             EXPECT_EQ(editor->findChild<QSpinBox*>()->value(), 60);
         }},
        {"double",
         [] {
             SliderBench<QtDoublePropertyManager, QtDoubleSliderSpinBoxFactory> b;
             b.manager.setDecimals(b.property, 3);
             b.manager.setRange(b.property, 0, 10);
             b.manager.setValue(b.property, 1);
             QWidget* editor = b.Editor();
             editor->resize(300, 30);
             auto* slider = editor->findChild<QSlider*>();
             b.manager.setValue(b.property, 7.25);
             // Changing the range rescales the open slider to 20 · 1000, while 7.25 lies in both
             // ranges and must survive the click.
             b.manager.setRange(b.property, 0, 20);
             EXPECT_EQ(slider->maximum(), 20000);
             QSignalSpy released(slider, &QSlider::sliderReleased);
             QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, HandleCentre(slider));
             EXPECT_EQ(released.count(), 1);
             EXPECT_DOUBLE_EQ(b.manager.value(b.property), 7.25);
         }},
    };
    for (const auto& [name, run] : cases) {
        SCOPED_TRACE(name);
        run();
    }
}

// The manager holds whole thousandths and the line edit shows units, so 1500 reads as 1.5.
TEST(SliderFactoriesTest, ThousandthsLineEditTextsAndCommits) {
    SliderBench<QtIntPropertyManager, QtDoubleSliderFactory> b;
    // Wide enough for 16777217, the case that needs more than a float's 24 bits of precision.
    b.manager.setRange(b.property, -100000000, 100000000);
    b.manager.setValue(b.property, 1500);
    QWidget* editor = b.Editor();
    auto* slider = editor->findChild<QSlider*>();
    auto* line = editor->findChild<QLineEdit*>();
    EXPECT_EQ(line->text(), "1.5");
    // Goes away and back, because setting 1500 on a slider already at 1500 emits nothing. The text
    // written by a move has three decimals, unlike the first text.
    slider->setValue(1600);
    slider->setValue(1500);
    EXPECT_EQ(line->text(), "1.500");

    struct Case {
        const char* text;
        int value;
    };
    // Parsed as a double and rounded: 32-bit floats would give 16777216.
    const Case cases[] = {{"1.005", 1005}, {"2.3", 2300}, {"16777.217", 16777217}, {"-0.25", -250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        line->setText(c.text);
        QTest::keyClick(line, Qt::Key_Return);
        EXPECT_EQ(b.manager.value(b.property), c.value);
    }
    // A manager change moves the slider but leaves the text.
    line->setText("3.000");
    b.manager.setValue(b.property, 4000);
    EXPECT_EQ(slider->value(), 4000);
    EXPECT_EQ(line->text(), "3.000");
}

TEST(SliderFactoriesTest, IncompleteLineEditTextCommitsNothing) {
    SliderBench<QtIntPropertyManager, QtSliderFactory> b;
    b.manager.setRange(b.property, 0, 100);
    b.manager.setValue(b.property, 5);
    QWidget* editor = b.Editor();
    auto* line = editor->findChild<QLineEdit*>();
    QSignalSpy managerSpy(&b.manager, &QtIntPropertyManager::valueChanged);
    // setText bypasses the validator, so an empty text and numbers outside 0 to 100 can be put in;
    // Return must then commit none of them.
    for (const char* text : {"", "500", "-3"}) {
        line->setText(text);
        QTest::keyClick(line, Qt::Key_Return);
    }
    EXPECT_EQ(managerSpy.count(), 0);
    // An emptied box and the slider let go untouched: no 0 goes out.
    line->setText("");
    emit editor->findChild<QSlider*>()->sliderReleased();
    EXPECT_EQ(managerSpy.count(), 0);
    EXPECT_EQ(b.manager.value(b.property), 5);
}

// The pairings and validators go with their widgets, and a factory that
// outlives many editors neither keeps them nor deletes a widget twice.
TEST(SliderFactoriesTest, PairsAndValidatorsGoWithTheirWidgets) {
    SliderBench<QtIntPropertyManager, QtDoubleSliderFactory> b;
    for (int i = 0; i < 20; ++i) {
        delete b.Editor();
    }
    // Validators are children of the factory, so one left behind by any of the 20 deleted editors
    // would show up here.
    EXPECT_TRUE(b.factory.findChildren<QValidator*>().isEmpty());
    QWidget* kept = b.Editor();
    EXPECT_EQ(b.factory.findChildren<QValidator*>().size(), 1);
    QPointer<QLineEdit> line = kept->findChild<QLineEdit*>();
    // Only the slider goes; the line edit lives on without its partner.
    delete kept->findChild<QSlider*>();
    line->setText("1.000");
    QTest::keyClick(line, Qt::Key_Return);  // its slider is gone: ignored
    // Had the text been committed, the value would be 1000.
    EXPECT_EQ(b.manager.value(b.property), 0);

    SliderBench<QtDoublePropertyManager, QtDoubleSliderSpinBoxFactory> d;
    QWidget* editor = d.Editor();
    QPointer<QSlider> slider = editor->findChild<QSlider*>();
    delete editor;
    EXPECT_TRUE(slider.isNull());
    d.manager.setValue(d.property, 3);  // no stale slider is touched
    // Getting this far without a crash is the check.
    SUCCEED();
}

}  // namespace
}  // namespace Quorvane::ui
