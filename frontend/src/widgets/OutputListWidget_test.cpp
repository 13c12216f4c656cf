// The output row: value texts and their colours, safe setters on value rows
// and before InitUi, and the rename rules.

#include "widgets/OutputListWidget.h"

#include "common/desktop/Ribbon.h"
#include "common/desktop/testing/GuiTesting.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// One call of SetValue and the exact rich text it must leave in the label.
struct ValueCase {
    double value;
    double second;
    int type;
    const char* text;
};

TEST(OutputRowValue, TextsByDecision) {
    // 1.0004 against 1.0 is within the tolerance and gives one number; 1.0 against 2.0 gives both,
    // the second value first.
    const ValueCase cases[] = {
        {1.0004, 1.0, 3, "<font color = #00FF00>1.000</font>"},
        {1.0, 2.0, 3,
         "<font color = #CCCCCC>2.000</font><font color = #FFBA02> | </font><font color = "
         "#00FF00>1.000</font>"},
        {1.0, 1.0, 4, "<font color = #FF0000>1.000</font>"},
        {1.0, 1.0, 1, "Invalid"},
        {1.0, 1.0, 2, "Overflow"},
        {1.0, 1.0, 5, ""},
    };
    for (const ValueCase& c : cases) {
        // A new row for each case, so no text or style carries over from the one before.
        OutputListWidget row(nullptr, "Width");
        row.InitUi(0);
        row.SetValue(c.value, c.second, c.type);
        EXPECT_EQ(row.GetValueLabel()->text(), c.text) << c.type;
        EXPECT_EQ(row.GetValueState(), c.type);
    }
    // Here a single row takes several values in turn, to check what does carry over.
    OutputListWidget row(nullptr, "Width");
    row.InitUi(0);
    row.SetValue(1.0, 1.0, 2);
    row.SetValue(1.0, 1.0, 3);
    // The style set for the overflow is still there after the pass.
    EXPECT_TRUE(row.GetValueLabel()->styleSheet().contains("border-color:#FFFFFF;"));
    // Type 7 has no case in SetValue: the text of the last pass stays, and only the reported state
    // changes.
    row.SetValue(9.0, 9.0, 7);
    EXPECT_EQ(row.GetValueLabel()->text(), "<font color = #00FF00>1.000</font>");
    EXPECT_EQ(row.GetValueState(), 7);
}

int PixelsNear(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Smoothed glyph edges blend into the background, so near matches are counted instead
            // of exact ones.
            count += Quorvane::testing::ColourNear(image.pixelColor(x, y), colour, 40) ? 1 : 0;
        }
    }
    return count;
}

// Checks the painted colours, which a comparison of the label's text cannot show.
TEST(OutputRowValue, PassGlyphsAreGreenAndFailGlyphsRed) {
    for (const int type : {3, 4}) {
        OutputListWidget row(nullptr, "Width");
        row.InitUi(1);
        // Equal values leave the decision piece alone, without the grey number and the separator.
        row.SetValue(12.5, 12.5, type);
        row.resize(300, 30);
        row.show();
        const QImage image = row.GetValueLabel()->grab().toImage();
        const int green = PixelsNear(image, QColor(0, 255, 0));
        const int red = PixelsNear(image, QColor(255, 0, 0));
        if (type == 3) {
            EXPECT_GT(green, 5);
            // The label's style sheet asks for red text, so finding no red shows that the font tag
            // wins.
            EXPECT_EQ(red, 0);
        } else {
            EXPECT_GT(red, 5);
            EXPECT_EQ(green, 0);
        }
    }
}

TEST(OutputRowControls, SettersAreSafeOnValueRowsAndBeforeInitUi) {
    // No InitUi here: the value label and the controls are still null, and each setter has to cope
    // with that.
    OutputListWidget early(nullptr, "A");
    early.SetOutputEnabled(true);
    early.SetReadOnly(true);
    early.SetEditable(false);
    early.SetChecked(true);
    early.SetValue(1.0, 1.0, 3);
    EXPECT_FALSE(early.IsOutputEnabled());
    // A value row has its label but none of the controls.
    OutputListWidget value(nullptr, "B");
    value.InitUi(1);
    value.SetOutputEnabled(true);
    value.SetReadOnly(false);
    value.SetChecked(true);
    EXPECT_FALSE(value.IsOutputEnabled());
    EXPECT_EQ(value.GetEnableBox(), nullptr);

    OutputListWidget row(nullptr, "C");
    row.InitUi(0);
    // Read-only comes first, so that SetOutputEnabled(true) would bring the pin back if it ignored
    // the flag.
    row.SetReadOnly(true);
    row.SetOutputEnabled(true);
    // isHidden() rather than isVisible(): the row itself is never shown, so isVisible() would be
    // false for every child.
    EXPECT_TRUE(row.GetPinBox()->isHidden());
    EXPECT_TRUE(row.IsOutputEnabled());
    EXPECT_FALSE(row.GetDeleteButton()->isHidden());
    row.item_key = "GUID";
    EXPECT_EQ(row.item_key, "GUID");
}

// Escape commits here as Return does. " Width " is the current name once its blanks are gone, and
// a disabled output must not open for renaming, so both report nothing.
TEST(OutputRowRename, OnlyAnEnabledOutputRenamesAndOneEditSignalsOnce) {
    struct Case {
        bool enabled;
        const char* typed;
        Qt::Key key;
        int emitted;
    };
    for (const Case c : {Case{true, "Gap", Qt::Key_Return, 1}, Case{true, "Gap", Qt::Key_Escape, 1},
                         Case{true, " Width ", Qt::Key_Return, 0}, Case{false, "Gap", Qt::Key_Return, 0}}) {
        QWidget window;
        auto* row = new OutputListWidget(&window, "Width");
        row->InitUi(0);
        row->SetOutputEnabled(c.enabled);
        auto* other = new QLineEdit(&window);
        other->move(0, 40);
        window.show();
        QApplication::setActiveWindow(&window);
        QSignalSpy renamed(row, &OutputListWidget::signalNameChanged);
        QTest::mouseDClick(row->GetNameLabel(), Qt::LeftButton);
        // setText reaches the editor even when the double click did not open it, so the disabled
        // case shows that neither the key nor the focus change reports a name.
        row->GetNameEditor()->setText(c.typed);
        QTest::keyClick(row->GetNameEditor(), c.key);
        // Leaving the editor after the key must not send a second signal.
        other->setFocus();
        QApplication::processEvents();
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(renamed.count(), c.emitted);
        // GetName returns name_, which a commit does not touch; nothing here calls SetName.
        EXPECT_EQ(row->GetName(), "Width");
    }
}

// Escape commits like Return; with an empty text nothing changes and the
// editor stays open until it loses the focus.
TEST(OutputRowRename, EscapeWithAnEmptyTextLeavesTheEditorOpenUntilTheFocusGoes) {
    // The window has to be shown, as the checks below use isVisible(), which is false while a
    // parent is hidden.
    QWidget window;
    auto* row = new OutputListWidget(&window, "Width");
    row->InitUi(0);
    row->SetOutputEnabled(true);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    QSignalSpy renamed(row, &OutputListWidget::signalNameChanged);
    QTest::mouseDClick(row->GetNameLabel(), Qt::LeftButton);
    // Blanks alone count as an empty text.
    row->GetNameEditor()->setText("   ");
    QTest::keyClick(row->GetNameEditor(), Qt::Key_Escape);
    EXPECT_TRUE(row->GetNameEditor()->isVisible());
    EXPECT_FALSE(row->GetNameLabel()->isVisible());
    // Closes the editor without a commit: no signal, and the label returns with its old text.
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(renamed.count(), 0);
    EXPECT_TRUE(row->GetNameLabel()->isVisible());
    EXPECT_EQ(row->GetNameLabel()->text(), "Width");
}

}  // namespace
