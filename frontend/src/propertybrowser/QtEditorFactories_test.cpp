/*
 * Checks that editors and managers stay in step, for the plain factories and for those that add a
 * slider. Most tests build a bench of manager, factory, browser and host widget, change one side
 * and look at the other. Signal spies count how often each side speaks, which reveals a value
 * handed back even where the final values agree. The remaining tests cover layout, object
 * lifetimes and the mouse wheel.
 */
#include "propertybrowser/QtEditorFactories.h"
#include "propertybrowser/PropertyBrowserTestSupport.h"
#include "propertybrowser/QtBoolEdit.h"
#include "propertybrowser/QtSliderFactories.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRegExpValidator>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>

namespace Quorvane::ui {
namespace {

using testing::RecordingBrowser;

// Each call of Editor() makes a further editor for the bench's property; tests with two editors
// depend on that.
template <class Manager, class Factory>
using Bench = testing::FactoryBench<Manager, Factory>;

// Tries the widget itself first, since line edit and combo box factories return the editor
// directly while others return a container around it. Gives null if neither the widget nor a
// descendant has the type.
template <class W>
W* Find(QWidget* editor) {
    if (auto* self = qobject_cast<W*>(editor)) {
        return self;
    }
    return editor->findChild<W*>();
}

// setText replaces the whole text without emitting textEdited, so it is the Return key that
// finishes the edit.
void PressReturn(QLineEdit* lineEdit, const QString& text) {
    lineEdit->setText(text);
    QTest::keyClick(lineEdit, Qt::Key_Return);
}

// Each factory kind bound to its manager: a manager change reaches the
// editor, and an edit in the editor reaches the manager. A wrong signature
// in any string-based connection breaks one of the two directions.
TEST(EditorFactoriesTest, EveryKindEditsBothWays) {
    // Each case builds its own bench, so no value or connection carries over to the next.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"check box",
         [] {
             Bench<QtBoolPropertyManager, QtCheckBoxFactory> b;
             auto* edit = Find<QtBoolEdit>(b.Editor());
             b.manager.setValue(b.property, true);
             EXPECT_TRUE(edit->isChecked());
             // The manager has just set the box to checked, so the click has to turn it off; a
             // click that got lost would leave true.
             QTest::mouseClick(edit, Qt::LeftButton);
             EXPECT_FALSE(b.manager.value(b.property));
         }},
        {"spin box",
         [] {
             Bench<QtIntPropertyManager, QtSpinBoxFactory> b;
             auto* spin = Find<QSpinBox>(b.Editor());
             b.manager.setValue(b.property, 4);
             EXPECT_EQ(spin->value(), 4);
             // QSpinBox emits valueChanged for setValue as well, so this takes the same path as a
             // user's edit.
             spin->setValue(9);
             EXPECT_EQ(b.manager.value(b.property), 9);
             b.manager.setSingleStep(b.property, 5);
             EXPECT_EQ(spin->singleStep(), 5);
         }},
        {"double spin box",
         [] {
             Bench<QtDoublePropertyManager, QtDoubleSpinBoxFactory> b;
             auto* spin = Find<QDoubleSpinBox>(b.Editor());
             b.manager.setValue(b.property, 1.25);
             EXPECT_DOUBLE_EQ(spin->value(), 1.25);
             spin->setValue(2.5);
             EXPECT_DOUBLE_EQ(b.manager.value(b.property), 2.5);
             b.manager.setDecimals(b.property, 4);
             EXPECT_EQ(spin->decimals(), 4);
             b.manager.setSingleStep(b.property, 0.5);
             EXPECT_DOUBLE_EQ(spin->singleStep(), 0.5);
         }},
        {"line edit",
         [] {
             Bench<QtStringPropertyManager, QtLineEditFactory> b;
             auto* line = Find<QLineEdit>(b.Editor());
             b.manager.setValue(b.property, "abc");
             EXPECT_EQ(line->text(), "abc");
             // The earlier setText left the cursor at the end, so the d is appended to "abc".
             QTest::keyClicks(line, "d");
             EXPECT_EQ(b.manager.value(b.property), "abcd");
         }},
        {"combo box",
         [] {
             Bench<QtEnumPropertyManager, QtEnumEditorFactory> b;
             // Set before the editor exists, so the count of 3 checks the filling in createEditor
             // and not the slot for changed names.
             b.manager.setEnumNames(b.property, {"A", "B", "C"});
             auto* combo = Find<QComboBox>(b.Editor());
             EXPECT_EQ(combo->count(), 3);
             b.manager.setValue(b.property, 2);
             EXPECT_EQ(combo->currentIndex(), 2);
             combo->setCurrentIndex(1);
             EXPECT_EQ(b.manager.value(b.property), 1);
         }},
        {"int slider and spin box",
         [] {
             Bench<QtIntPropertyManager, QtIntSliderSpinBoxFactory> b;
             b.manager.setRange(b.property, 0, 100);
             QWidget* editor = b.Editor();
             auto* spin = Find<QSpinBox>(editor);
             auto* slider = Find<QSlider>(editor);
             b.manager.setValue(b.property, 30);
             EXPECT_EQ(spin->value(), 30);
             EXPECT_EQ(slider->value(), 30);
             spin->setValue(35);
             EXPECT_EQ(b.manager.value(b.property), 35);
             b.manager.setSingleStep(b.property, 5);
             EXPECT_EQ(spin->singleStep(), 5);
         }},
        {"double slider and spin box",
         [] {
             Bench<QtDoublePropertyManager, QtDoubleSliderSpinBoxFactory> b;
             b.manager.setRange(b.property, -10, 10);
             b.manager.setDecimals(b.property, 3);
             QWidget* editor = b.Editor();
             auto* spin = Find<QDoubleSpinBox>(editor);
             b.manager.setValue(b.property, 1.5);
             EXPECT_DOUBLE_EQ(spin->value(), 1.5);
             // A QSlider holds whole numbers: 1.5 appears as 1500 thousandths.
             EXPECT_EQ(Find<QSlider>(editor)->value(), 1500);
             spin->setValue(2.25);
             EXPECT_DOUBLE_EQ(b.manager.value(b.property), 2.25);
         }},
        {"slider and line edit",
         [] {
             Bench<QtIntPropertyManager, QtSliderFactory> b;
             b.manager.setRange(b.property, 0, 100);
             QWidget* editor = b.Editor();
             auto* slider = Find<QSlider>(editor);
             b.manager.setValue(b.property, 40);
             EXPECT_EQ(slider->value(), 40);
             PressReturn(Find<QLineEdit>(editor), "55");
             EXPECT_EQ(b.manager.value(b.property), 55);
             b.manager.setSingleStep(b.property, 5);
             EXPECT_EQ(slider->singleStep(), 5);
         }},
        {"thousandths slider and line edit",
         [] {
             Bench<QtIntPropertyManager, QtDoubleSliderFactory> b;
             // The int property counts thousandths here, so this range reads as 0 to 100 in the
             // line edit, and typing 2.3 stores 2300.
             b.manager.setRange(b.property, 0, 100000);
             QWidget* editor = b.Editor();
             auto* slider = Find<QSlider>(editor);
             b.manager.setValue(b.property, 1500);
             EXPECT_EQ(slider->value(), 1500);
             PressReturn(Find<QLineEdit>(editor), "2.3");
             EXPECT_EQ(b.manager.value(b.property), 2300);
         }},
    };
    for (const auto& [name, run] : cases) {
        // Adds the case name to a failure message, since all cases run within one test.
        SCOPED_TRACE(name);
        run();
    }
}

TEST(EditorFactoriesTest, TwoEditorsStayInStepWithoutEchoes) {
    Bench<QtIntPropertyManager, QtSpinBoxFactory> b;
    auto* first = Find<QSpinBox>(b.Editor());
    auto* second = Find<QSpinBox>(b.Editor());
    QSignalSpy managerSpy(&b.manager, &QtIntPropertyManager::valueChanged);
    // A spy on a widget whose signals are blocked counts nothing, so a count of 0 shows that the
    // second box was updated silently.
    QSignalSpy secondSpy(second, QOverload<int>::of(&QSpinBox::valueChanged));
    first->setValue(12);
    EXPECT_EQ(second->value(), 12);
    EXPECT_EQ(managerSpy.count(), 1);
    EXPECT_EQ(secondSpy.count(), 0);
    // Created only now because setValue(12) above makes the first box emit for its own edit.
    QSignalSpy firstSpy(first, QOverload<int>::of(&QSpinBox::valueChanged));
    b.manager.setValue(b.property, -4);
    EXPECT_EQ(first->value(), -4);
    EXPECT_EQ(second->value(), -4);
    EXPECT_EQ(firstSpy.count(), 0);
    // One change came from the edit to 12 and one from the direct set to -4; an echo that changed
    // the value would add more.
    EXPECT_EQ(managerSpy.count(), 2);
}

TEST(EditorFactoriesTest, SpinBoxCommitsOnReturnOnly) {
    Bench<QtIntPropertyManager, QtSpinBoxFactory> b;
    auto* spin = Find<QSpinBox>(b.Editor());
    QSignalSpy managerSpy(&b.manager, &QtIntPropertyManager::valueChanged);
    spin->setFocus();
    // Selected text is replaced by typing, so the result is 12 and not digits added to the old
    // value.
    spin->selectAll();
    QTest::keyClicks(spin, "12");
    // A box that reported while typing would have sent 1 and then 12 by now.
    EXPECT_EQ(managerSpy.count(), 0);
    QTest::keyClick(spin, Qt::Key_Return);
    ASSERT_EQ(managerSpy.count(), 1);
    EXPECT_EQ(b.manager.value(b.property), 12);
}

TEST(EditorFactoriesTest, DoubleSpinBoxShowsThePropertysDecimals) {
    Bench<QtDoublePropertyManager, QtDoubleSpinBoxFactory> b;
    b.manager.setDecimals(b.property, 3);
    b.manager.setValue(b.property, 1.23456);
    auto* spin = Find<QDoubleSpinBox>(b.Editor());
    // 1.23456 rounds to 1.235. This also checks the order of loading: a box still at its default 2
    // decimals would keep 1.23 and later show 1.230.
    EXPECT_EQ(spin->text(), "1.235");
}

TEST(EditorFactoriesTest, RangeChangeShowsTheClampedValueWithoutEcho) {
    Bench<QtIntPropertyManager, QtSpinBoxFactory> b;
    b.manager.setValue(b.property, 50);
    auto* spin = Find<QSpinBox>(b.Editor());
    QSignalSpy managerSpy(&b.manager, &QtIntPropertyManager::valueChanged);
    QSignalSpy spinSpy(spin, QOverload<int>::of(&QSpinBox::valueChanged));
    // The value 50 no longer fits and becomes 10. QSpinBox would clamp by itself and emit
    // valueChanged, so the box's count of 0 shows that it was updated with signals blocked.
    b.manager.setRange(b.property, 0, 10);
    EXPECT_EQ(spin->maximum(), 10);
    EXPECT_EQ(spin->value(), 10);
    EXPECT_EQ(managerSpy.count(), 1);  // the manager's own clamp only
    EXPECT_EQ(spinSpy.count(), 0);
}

TEST(EditorFactoriesTest, LineEditHandsEveryKeystrokeAndFollowsTheExpression) {
    Bench<QtStringPropertyManager, QtLineEditFactory> b;
    auto* first = Find<QLineEdit>(b.Editor());
    auto* second = Find<QLineEdit>(b.Editor());
    // Records each text the manager reports, in order; looking only at the final value would not
    // show whether "a" was handed on separately.
    QStringList seen;
    QObject::connect(&b.manager, &QtStringPropertyManager::valueChanged, &b.host,
                     [&](QtProperty*, const QString& text) { seen << text; });
    QTest::keyClicks(first, "ab");
    EXPECT_EQ(seen, (QStringList{"a", "ab"}));
    EXPECT_EQ(second->text(), "ab");

    // A QPointer turns null when its object is deleted, which shows that the replaced validator is
    // freed and not just detached.
    QPointer<const QValidator> old = first->validator();
    ASSERT_FALSE(old.isNull());
    b.manager.setRegExp(b.property, QRegExp("[0-9]*"));
    EXPECT_TRUE(old.isNull());
    for (QLineEdit* line : {first, second}) {
        auto* validator = qobject_cast<const QRegExpValidator*>(line->validator());
        ASSERT_NE(validator, nullptr);
        EXPECT_EQ(validator->regExp().pattern(), "[0-9]*");
    }
    // An unclosed group is an invalid expression, so the editors end up without a validator.
    b.manager.setRegExp(b.property, QRegExp("("));
    EXPECT_EQ(first->validator(), nullptr);
    EXPECT_EQ(second->validator(), nullptr);
}

TEST(EditorFactoriesTest, NewEnumNamesHandNothingBack) {
    Bench<QtEnumPropertyManager, QtEnumEditorFactory> b;
    b.manager.setEnumNames(b.property, {"A", "B"});
    b.manager.setValue(b.property, 1);
    auto* combo = Find<QComboBox>(b.Editor());
    QSignalSpy comboSpy(combo, QOverload<int>::of(&QComboBox::currentIndexChanged));
    // The manager held index 1 and is back at 0 with the new list, which the box shows. Clearing
    // and refilling pass through -1 and 0, and the spy confirms that neither got out.
    b.manager.setEnumNames(b.property, {"X", "Y", "Z"});
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(2), "Z");
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(comboSpy.count(), 0);
}

TEST(EditorFactoriesTest, CheckBoxSitsAtTheLeftOfAWideCell) {
    Bench<QtBoolPropertyManager, QtCheckBoxFactory> b;
    QWidget* container = b.Editor();
    container->resize(400, 30);
    container->show();
    // Lets the pending show and layout events run, so the geometry checked next is the final one.
    QApplication::processEvents();
    // In a row 400 wide the trailing stretch takes the spare space; a check box stretched or
    // centred in the row would end beyond 100.
    EXPECT_LT(Find<QtBoolEdit>(container)->geometry().right(), 100);
}

TEST(EditorFactoriesTest, EditorLifetimes) {
    auto b = std::make_unique<Bench<QtIntPropertyManager, QtSpinBoxFactory>>();
    QtIntPropertyManager otherManager;
    QtProperty* foreign = otherManager.addProperty("f");
    // The browser has no factory for this other manager, so it makes no editor.
    EXPECT_EQ(b->browser.createEditor(foreign, &b->host), nullptr);

    // Deleting the container deletes the spin box; later changes reach no one.
    QWidget* container = b->Editor();
    QPointer<QSpinBox> spin = Find<QSpinBox>(container);
    delete container;
    EXPECT_TRUE(spin.isNull());
    // Would reach a dead spin box if the registry still listed it. The 3 stored here is also what
    // the next editor starts with.
    b->manager.setValue(b->property, 3);

    // Detaching stops updates of editors still shown.
    QWidget* shown = b->Editor();
    auto* shownSpin = Find<QSpinBox>(shown);
    b->browser.unsetFactoryForManager(&b->manager);
    b->manager.setValue(b->property, 8);
    // The box was created at 3, and the 8 was set after the detach, so it keeps the old value.
    EXPECT_EQ(shownSpin->value(), 3);

    // A destroyed factory deletes its editors; the container survives.
    QPointer<QWidget> survivor = shown;
    QPointer<QSpinBox> registered = shownSpin;
    // Held separately from the bench so that it can be destroyed while manager, browser and host
    // live on.
    auto factory = std::make_unique<QtSpinBoxFactory>();
    b->browser.setFactoryForManager(&b->manager, factory.get());
    QPointer<QWidget> container2 = b->browser.createEditor(b->property, &b->host);
    QPointer<QSpinBox> spin2 = Find<QSpinBox>(container2);
    factory.reset();
    // The factory's destructor deletes the registered spin box, while the container is a child of
    // the host and outlives it.
    EXPECT_TRUE(spin2.isNull());
    EXPECT_FALSE(container2.isNull());
    EXPECT_FALSE(survivor.isNull());
    EXPECT_FALSE(registered.isNull());  // made by the other factory, still alive
}

// One notch of the wheel turned towards the user, over the middle of the
// widget.
void TurnWheel(QWidget* widget) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent wheel(at, QPointF(widget->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent returns only after delivery, so the effect can be checked straight away.
    QApplication::sendEvent(widget, &wheel);
}

// A wheel turned over a spin box of the panel changes nothing and hands
// nothing on, whether or not the box has the keyboard focus.
template <class Manager, class Factory, class SpinBox>
void WheelChangesNoSpinBox() {
    // Locals are destroyed in reverse order: the scroll area, declared later, takes its editors
    // with it before the factory and manager go.
    Manager manager;
    Factory factory;
    RecordingBrowser browser;
    browser.setFactoryForManager(&manager, &factory);
    QtProperty* property = manager.addProperty("Offset");
    manager.setRange(property, -100, 100);
    manager.setValue(property, 5);
    QScrollArea area;
    auto* content = new QWidget;
    // Far taller than the area's 200, so there is something to scroll, as in a long panel.
    content->resize(300, 3000);
    QWidget* editor = browser.createEditor(property, content);
    editor->setGeometry(0, 0, 300, 30);
    area.setWidget(content);
    area.resize(320, 200);
    auto* elsewhere = new QLineEdit(content);  // where the keyboard focus is
    elsewhere->setGeometry(0, 40, 300, 30);
    area.show();
    // Keyboard focus is given only within the active window; without this the hasFocus checks
    // below would not mean anything.
    QApplication::setActiveWindow(&area);
    elsewhere->setFocus();
    auto* spin = Find<SpinBox>(editor);
    ASSERT_NE(spin, nullptr);
    QSignalSpy managerSpy(&manager, &Manager::valueChanged);

    TurnWheel(spin);
    // The default focus policy of a spin box lets the wheel give it focus, so this checks that the
    // editor's policy differs.
    EXPECT_FALSE(spin->hasFocus()) << "the wheel gives no focus";
    spin->setFocus();
    ASSERT_TRUE(spin->hasFocus());
    TurnWheel(spin);
    // Checked after both turns. With the usual handling and a step of 1, two notches down would
    // have brought 5 to 3.
    EXPECT_EQ(spin->value(), 5);
    EXPECT_EQ(manager.value(property), 5);
    EXPECT_EQ(managerSpy.count(), 0);
}

TEST(EditorFactoriesTest, WheelChangesNoSpinBox) {
    // The body is a template over manager, factory and box type, so boxes next to a slider are
    // held to the same rule as plain ones.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"spin box", WheelChangesNoSpinBox<QtIntPropertyManager, QtSpinBoxFactory, QSpinBox>},
        {"double spin box",
         WheelChangesNoSpinBox<QtDoublePropertyManager, QtDoubleSpinBoxFactory, QDoubleSpinBox>},
        {"spin box beside a slider",
         WheelChangesNoSpinBox<QtIntPropertyManager, QtIntSliderSpinBoxFactory, QSpinBox>},
        {"double spin box beside a slider",
         WheelChangesNoSpinBox<QtDoublePropertyManager, QtDoubleSliderSpinBoxFactory, QDoubleSpinBox>},
    };
    for (const auto& [name, run] : cases) {
        SCOPED_TRACE(name);
        run();
    }
}

}  // namespace
}  // namespace Quorvane::ui
