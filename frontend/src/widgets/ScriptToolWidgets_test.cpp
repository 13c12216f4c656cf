/*
 * Checks that the script editor hands its text back unchanged through the save signal, and that
 * the output row reports its clamped count once for each add or delete. The widgets have no parent
 * and are never shown; the tests emit the buttons' pressed signals themselves, so no event loop or
 * mouse is needed.
 */
#include "widgets/ScriptToolWidgets.h"

#include "common/desktop/Ribbon.h"

#include <gtest/gtest.h>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <string>
#include <vector>

namespace Quorvane::ui {
namespace {

class ScriptInputSave : public ::testing::TestWithParam<const char*> {};

TEST_P(ScriptInputSave, SaveGivesBackTheTextSetByteForByte) {
    ScriptToolInputWidget input(nullptr, QString());
    std::vector<std::string> saved;
    QObject::connect(&input, &ScriptToolInputWidget::signalScriptStringChanged,
                     [&saved](const std::string& text) { saved.push_back(text); });
    input.SetCode(QString::fromUtf8(GetParam()));
    EXPECT_TRUE(saved.empty()) << "SetCode emits nothing";
    emit input.SaveButton()->pressed();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], GetParam());
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptInputSave,
                         ::testing::Values("", "return 1", "if a<b then\n  x = '<b>'\nend",
                                           "<html><b>x</b></html>", "a &amp; b\n\tindented"));

TEST(ScriptOutputCountTest, AddAndDeleteEmitTheClampedCountOnce) {
    ScriptToolOutputWidget output(nullptr, QString());
    QSignalSpy spy(&output, &ScriptToolOutputWidget::signalAddOutputChanged);
    // Setting the count stays silent, so the four signals expected below come from the four button
    // or slot calls: delete at 0 reports 0, add at 99 reports 99, add at 3 reports 4, delete at 4
    // reports 3.
    output.SetOutputCount(0);
    output.SlotOutputItemDelete();
    output.SetOutputCount(99);
    emit output.AddButton()->pressed();
    output.SetOutputCount(500);
    EXPECT_EQ(output.OutputCount(), 99);
    output.SetOutputCount(3);
    emit output.AddButton()->pressed();
    output.SlotOutputItemDelete();
    ASSERT_EQ(spy.count(), 4);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 0);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 99);
    EXPECT_EQ(spy.at(2).at(0).toInt(), 4);
    EXPECT_EQ(spy.at(3).at(0).toInt(), 3);
}

}  // namespace
}  // namespace Quorvane::ui
