#include "common/desktop/testing/GuiTesting.h"
#include "propertybrowser/QtButtonPropertyBrowser.h"
#include "propertybrowser/QtEditorFactories.h"
#include "propertybrowser/QtSliderFactories.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFrame>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;

// A test window as the tool panel builds one: an open group with check box,
// spin box, real slider-and-spin-box and combo editors, and a closed group.
TEST(ButtonBrowserScreen, OpenAndClosedGroupsWithEditors) {
    QtGroupPropertyManager groups;
    QtBoolPropertyManager bools;
    QtIntPropertyManager ints;
    QtDoublePropertyManager doubles;
    QtEnumPropertyManager enums;
    QtCheckBoxFactory checkBoxes;
    QtSpinBoxFactory spinBoxes;
    QtDoubleSliderSpinBoxFactory doubleSliders;
    QtEnumEditorFactory combos;

    QWidget window;
    window.setWindowTitle("Button property browser");
    auto* layout = new QVBoxLayout(&window);
    auto* browser = new QtButtonPropertyBrowser(&window);
    layout->addWidget(browser);
    browser->setFactoryForManager(&bools, &checkBoxes);
    browser->setFactoryForManager(&ints, &spinBoxes);
    browser->setFactoryForManager(&doubles, &doubleSliders);
    browser->setFactoryForManager(&enums, &combos);

    QtProperty* open = groups.addProperty("Edge search");
    QtProperty* enabled = bools.addProperty("Enabled");
    bools.setValue(enabled, true);
    QtProperty* count = ints.addProperty("Edge count", "pcs");
    ints.setRange(count, 1, 16);
    ints.setValue(count, 4);
    QtProperty* threshold = doubles.addProperty("Threshold", "mm");
    doubles.setDecimals(threshold, 3);
    doubles.setRange(threshold, 0, 10);
    doubles.setValue(threshold, 2.5);
    QtProperty* direction = enums.addProperty("Direction");
    enums.setEnumNames(direction, {"Left to right", "Right to left"});
    for (QtProperty* child : {enabled, count, threshold, direction}) {
        open->addSubProperty(child);
    }
    QtProperty* closed = groups.addProperty("Output");
    closed->addSubProperty(bools.addProperty("Send result"));
    browser->addProperty(open);
    browser->addProperty(closed);
    open->setExpanded(true);

    window.resize(460, 320);
    window.show();
    ASSERT_TRUE(testing::WaitFor(
        [&] {
            return browser->findChild<QCheckBox*>() != nullptr &&
                   browser->findChild<QCheckBox*>()->isVisible();
        },
        10s));
    testing::WaitFor([] { return false; }, 200ms);  // let the layout settle

    const QString path = testing::SaveScreenshot(&window, "button_browser");
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QFileInfo(path).size() > 0);

    // By meaning: the open group's box shows its four editors below its
    // button, the closed group's box is hidden, editors sit right of names.
    const QList<QFrame*> frames = browser->findChildren<QFrame*>("frame_con");
    ASSERT_EQ(frames.size(), 2);
    int visibleFrames = 0;
    for (QFrame* frame : frames) {
        visibleFrames += frame->isVisible() ? 1 : 0;
    }
    EXPECT_EQ(visibleFrames, 1);
    auto* spin = browser->findChild<QSpinBox*>();
    auto* slider = browser->findChild<QSlider*>();
    auto* combo = browser->findChild<QComboBox*>();
    ASSERT_TRUE(spin && slider && combo);
    EXPECT_TRUE(spin->isVisible() && slider->isVisible() && combo->isVisible());
    EXPECT_EQ(spin->value(), 4);
    EXPECT_EQ(slider->value(), 2500);
    EXPECT_EQ(combo->currentText(), "Left to right");
    EXPECT_TRUE(browser->findChild<QCheckBox*>()->isChecked());

    // The grey group buttons show in the picture: two bands of rows, the
    // open group's above its editors, the closed one's below them.
    const QImage image = testing::GrabWidget(&window);
    const std::vector<int> grey = testing::RowsOfColour(image, QColor(109, 109, 109), 6, 150);
    ASSERT_FALSE(grey.empty());
    const QPoint spinTop = spin->mapTo(&window, QPoint(0, 0));
    EXPECT_LT(grey.front(), spinTop.y());
    EXPECT_GT(grey.back(), combo->mapTo(&window, QPoint(0, combo->height())).y());
}

}  // namespace
}  // namespace Quorvane::ui
