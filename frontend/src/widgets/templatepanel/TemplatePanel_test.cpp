// The template dock against the part-matching model and a recording command
// sink: the conditions, the open acceptance range, what each edit sends
// while the channel is idle and what it shows while it is busy.

#include "widgets/templatepanel/TemplatePanel.h"

#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ParameterAccess.h"
#include "common/desktop/BusyEditNotice.h"
#include "common/desktop/RibbonInputs.h"
#include "common/scan/ScanCommonGuid.h"
#include "panels/scanmodels/JobStateParameterModel.h"
#include "panels/scanmodels/PartMatchingParameterModel.h"
#include "panels/scanmodels/ScanModelsTestSupport.h"
#include "widgets/OutputListWidget.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QToolTip>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::ui {
namespace {

using scan::PartMatchingParameterModel;
using scan::ScanCommonGuid;

class TemplatePanelTest : public testing::ScanModelFixture {
protected:
    void SetUp() override {
        StartModules();
        model_ = Make<PartMatchingParameterModel>(ScanCommonGuid::PartMatchingSettingGuid_);
        ASSERT_NE(model_, nullptr);
        model_->result_parameter_guids[0] = {"WIDTH-GUID", "LENGTH-GUID"};
        model_->result_group_guids[0] = "BOX-TOOL-GUID";
        Manager().job_models[ScanCommonGuid::PartMatchingSettingGuid_] = model_;
        job_state_ = Make<scan::JobStateParameterModel>(ScanCommonGuid::JobStateModeGuid_);
        Manager().job_models[ScanCommonGuid::JobStateModeGuid_] = job_state_;
        auto& hub = UISignalsAndSlots::Instance();
        QObject::connect(&hub, &UISignalsAndSlots::NotifyActiveToolRuntimeGuid, &hub,
                         [this](const QString& guid, bool send) {
                             active_.push_back(guid.toStdString());
                             EXPECT_FALSE(send);
                         });
        QObject::connect(&hub, &UISignalsAndSlots::FlushDynamicShowPrimitiveRunTimeGuid, &hub,
                         [this](const QString& guid) { highlighted_.push_back(guid.toStdString()); });
        panel_ = std::make_unique<TemplatePanel>(nullptr);
        panel_->UpdateConditions(1, 1);
    }
    void TearDown() override {
        panel_.reset();
        ScanModelFixture::TearDown();
    }

    void Redraw() {
        emit UISignalsAndSlots::Instance().UpdateScanSetting(
            ScanCommonGuid::PartMatchingSettingGuid_.c_str());
    }
    OutputListWidget* Row(int index) const {
        auto* list = panel_->ResultList();
        return qobject_cast<OutputListWidget*>(list->itemWidget(list->item(index)));
    }
    // The channel free again: a new manager holds nothing pending.
    static void FreeChannel() {
        command::CommandManager::ShutDown();
        command::CommandManager::StartUp();
    }
    void Edit(RibbonDoubleSpinBox* box, double value) {
        box->setValue(value);
        emit box->editingFinished();
    }

    std::shared_ptr<PartMatchingParameterModel> model_;
    std::shared_ptr<scan::JobStateParameterModel> job_state_;
    std::unique_ptr<TemplatePanel> panel_;
    std::vector<std::string> active_;
    std::vector<std::string> highlighted_;
};

TEST_F(TemplatePanelTest, ConditionsShowTheirMarksUntilBothHold) {
    struct Case {
        uint32_t enable;
        uint32_t reference;
        const char* first_mark;
        const char* second_mark;
    };
    for (const Case& c : {Case{1, 0, "[√]", "[×]"}, Case{0, 1, "[×]", "[√]"}, Case{0, 0, "[×]", "[×]"},
                          Case{2, 0, "[√]", "[×]"}}) {
        panel_->UpdateConditions(c.enable, c.reference);
        EXPECT_FALSE(panel_->ConditionsWidget()->isHidden()) << c.enable << c.reference;
        EXPECT_TRUE(panel_->EnableBox()->isHidden());
        EXPECT_TRUE(panel_->ParametersWidget()->isHidden());
        EXPECT_EQ(panel_->ConditionMark(0)->text(), QString::fromUtf8(c.first_mark));
        EXPECT_EQ(panel_->ConditionMark(1)->text(), QString::fromUtf8(c.second_mark));
    }
    panel_->UpdateConditions(1, 1);
    EXPECT_TRUE(panel_->ConditionsWidget()->isHidden());
    EXPECT_FALSE(panel_->EnableBox()->isHidden());
    EXPECT_FALSE(panel_->ParametersWidget()->isHidden());
}

TEST_F(TemplatePanelTest, ResultRowsPassOnlyStrictlyInsideTheirRange) {
    struct Case {
        float value;
        bool valid;
        int state;
    };
    model_->matching_enabled = true;
    model_->bounding_box.first.min = 2.0f;
    model_->bounding_box.first.max = 5.0f;
    for (const Case& c : {Case{3.0f, true, 3}, Case{2.0f, true, 4}, Case{5.0f, true, 4}, Case{1.0f, true, 4},
                          Case{6.0f, true, 4}, Case{3.0f, false, 1}}) {
        model_->bounding_box.first.value = c.value;
        model_->bounding_box.result_valid = c.valid;
        Redraw();
        ASSERT_EQ(panel_->ResultList()->count(), 2);
        EXPECT_EQ(Row(0)->GetValueState(), c.state) << c.value << " valid " << c.valid;
    }
    EXPECT_EQ(Row(0)->GetName(), "Width");
    EXPECT_EQ(Row(1)->GetName(), "Length");
    EXPECT_EQ(Row(0)->run_time_guid, "WIDTH-GUID");
    EXPECT_EQ(Row(1)->run_time_guid, "LENGTH-GUID");
    EXPECT_EQ(active_.back(), "BOX-TOOL-GUID");
    EXPECT_EQ(panel_->ResultList()->height(), 2 + 2 * 30);
}

TEST_F(TemplatePanelTest, DisabledMatchingShowsInvalidTwiceAndNoActiveTool) {
    model_->matching_enabled = false;
    model_->bounding_box.result_valid = true;
    model_->bounding_box.first.value = 3.0f;
    Redraw();
    ASSERT_EQ(panel_->ResultList()->count(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(Row(row)->GetValueState(), 1);
        EXPECT_EQ(Row(row)->GetValueLabel()->text(), "Invalid");
    }
    EXPECT_FALSE(panel_->ParametersWidget()->isEnabled());
    EXPECT_EQ(active_, (std::vector<std::string>{""}));
    EXPECT_EQ(highlighted_, (std::vector<std::string>{""}));
}

TEST_F(TemplatePanelTest, RangeEditsWithinTheToleranceSendNothing) {
    model_->matching_enabled = true;
    model_->bounding_box.first.min = 2.0f;
    Redraw();
    panel_->ResultList()->setCurrentRow(0);
    const auto before = made_->Size();
    Edit(panel_->MinimumBox(), 2.001);
    Edit(panel_->MaximumBox(), 999.9995);
    EXPECT_EQ(made_->Size(), before);
    EXPECT_FLOAT_EQ(model_->bounding_box.first.min, 2.0f);

    Edit(panel_->MinimumBox(), 2.5);
    ASSERT_EQ(made_->Size(), before + 1);
    EXPECT_EQ(made_->Last()->GetGuid(), command::ScanPartMatchingCmd::kGuid);
    EXPECT_FLOAT_EQ(model_->bounding_box.first.min, 2.5f);
}

TEST_F(TemplatePanelTest, SelectingRowOneEditsRowOnesMaximumOnly) {
    model_->matching_enabled = true;
    model_->bounding_box.first = {1.0f, 1.5f, 10.0f};
    model_->bounding_box.second = {1.0f, 3.0f, 30.0f};
    Redraw();
    panel_->ResultList()->setCurrentRow(1);
    EXPECT_DOUBLE_EQ(panel_->MinimumBox()->value(), 3.0);
    EXPECT_DOUBLE_EQ(panel_->MaximumBox()->value(), 30.0);
    EXPECT_EQ(highlighted_.back(), "LENGTH-GUID");

    Edit(panel_->MaximumBox(), 40.0);
    EXPECT_FLOAT_EQ(model_->bounding_box.second.max, 40.0f);
    EXPECT_FLOAT_EQ(model_->bounding_box.second.min, 3.0f);
    EXPECT_FLOAT_EQ(model_->bounding_box.first.max, 10.0f);
    EXPECT_FLOAT_EQ(model_->bounding_box.first.min, 1.5f);

    panel_->ResultList()->setCurrentRow(0);
    EXPECT_DOUBLE_EQ(panel_->MinimumBox()->value(), 1.5);
    EXPECT_DOUBLE_EQ(panel_->MaximumBox()->value(), 10.0);
}

TEST_F(TemplatePanelTest, RangeBoundsAreSentAsTypedEvenWhenTheyCross) {
    model_->matching_enabled = true;
    model_->bounding_box.first = {1.0f, 2.0f, 10.0f};
    Redraw();
    panel_->ResultList()->setCurrentRow(0);
    const auto before = made_->Size();
    Edit(panel_->MinimumBox(), 11.0);
    ASSERT_EQ(made_->Size(), before + 1);
    EXPECT_FLOAT_EQ(model_->bounding_box.first.min, 11.0f);
    FreeChannel();
    Edit(panel_->MaximumBox(), 1.0);
    ASSERT_EQ(made_->Size(), before + 2);
    EXPECT_FLOAT_EQ(model_->bounding_box.first.max, 1.0f);
    EXPECT_DOUBLE_EQ(panel_->MinimumBox()->value(), 11.0);
}

TEST_F(TemplatePanelTest, EditsSendWhileIdleAndAreDroppedSilentlyWhileBusy) {
    model_->matching_enabled = false;
    Redraw();
    panel_->EnableBox()->click();
    ASSERT_EQ(made_->Size(), 1u);
    EXPECT_TRUE(model_->matching_enabled);

    // Busy: nothing goes out, nothing is said, and the controls keep what
    // was entered until the model is shown again.
    panel_->EnableBox()->click();
    EXPECT_FALSE(QToolTip::isVisible() && QToolTip::text() == BusyEditNoticeText());
    EXPECT_FALSE(panel_->EnableBox()->isChecked());
    EXPECT_TRUE(model_->matching_enabled);
    Edit(panel_->ZAngleBox(), 45.0);
    EXPECT_DOUBLE_EQ(panel_->ZAngleBox()->value(), 45.0);
    panel_->AsymmetryBox()->setCurrentIndex(2);
    EXPECT_EQ(panel_->AsymmetryBox()->currentIndex(), 2);
    panel_->ResultList()->setCurrentRow(0);
    Edit(panel_->MinimumBox(), 5.0);
    EXPECT_DOUBLE_EQ(panel_->MinimumBox()->value(), 5.0);
    EXPECT_EQ(made_->Size(), 1u);
    EXPECT_FLOAT_EQ(model_->bounding_box.z_angle, 0.0f);
    EXPECT_EQ(model_->bounding_box.asymmetry, 0);
    EXPECT_FLOAT_EQ(model_->bounding_box.first.min, 0.0f);

    FreeChannel();
    Edit(panel_->ZAngleBox(), 45.0);
    ASSERT_EQ(made_->Size(), 2u);
    EXPECT_FLOAT_EQ(model_->bounding_box.z_angle, 45.0f);
    FreeChannel();
    Edit(panel_->ZAngleBox(), 45.0005);
    EXPECT_EQ(made_->Size(), 2u) << "within the tolerance";
    panel_->AsymmetryBox()->setCurrentIndex(1);
    ASSERT_EQ(made_->Size(), 3u);
    EXPECT_EQ(model_->bounding_box.asymmetry, 1);
    EXPECT_EQ(model_->ellipse.asymmetry, 0);
}

TEST_F(TemplatePanelTest, RebuildKeepsTheSelectedRowAndAnnouncesItOnce) {
    model_->matching_enabled = true;
    model_->bounding_box.first = {1.0f, 1.5f, 10.0f};
    model_->bounding_box.second = {1.0f, 3.0f, 30.0f};
    Redraw();
    panel_->ResultList()->setCurrentRow(1);
    highlighted_.clear();
    // A changed model range that a row change would copy into the boxes.
    model_->bounding_box.first.min = 7.0f;
    panel_->RebuildResultList(0);
    EXPECT_EQ(panel_->ResultList()->currentRow(), 1);
    EXPECT_EQ(highlighted_, (std::vector<std::string>{"LENGTH-GUID"}));
    EXPECT_DOUBLE_EQ(panel_->MinimumBox()->value(), 3.0);

    panel_->RebuildResultList(7);
    EXPECT_EQ(panel_->ResultList()->count(), 0) << "an unknown algorithm has no rows";
    EXPECT_EQ(panel_->ResultList()->height(), 2);
}

TEST_F(TemplatePanelTest, MatchResultsTakeTheirStateFromTheParametersFlags) {
    model_->matching_enabled = true;
    Redraw();
    auto value = [](float shown, int valid, bool qualified) {
        auto parameter = std::make_shared<parameter::FloatValueParameter>("R");
        parameter::access::ValueOf(*parameter) = shown;
        parameter->SetValid(static_cast<std::uint8_t>(valid));
        parameter->SetQualified(qualified);
        return std::static_pointer_cast<parameter::Parameter>(parameter);
    };
    std::map<size_t, std::shared_ptr<parameter::Parameter>> results{{0, value(4.0f, 1, true)},
                                                                    {1, value(5.0f, 1, false)}};
    emit UISignalsAndSlots::Instance().UpdateTemplateMatchingOutputParameter(results);
    EXPECT_EQ(Row(0)->GetValueState(), 3);
    EXPECT_EQ(Row(1)->GetValueState(), 4);

    // A non-float entry and a missing one leave their rows as they are.
    results = {{0, std::make_shared<parameter::Int32ValueParameter>("S")}, {5, value(1.0f, 0, false)}};
    emit UISignalsAndSlots::Instance().UpdateTemplateMatchingOutputParameter(results);
    EXPECT_EQ(Row(0)->GetValueState(), 3);
    EXPECT_EQ(Row(1)->GetValueState(), 4);
    results = {{0, value(4.0f, 0, true)}};
    emit UISignalsAndSlots::Instance().UpdateTemplateMatchingOutputParameter(results);
    EXPECT_EQ(Row(0)->GetValueState(), 1);
}

TEST_F(TemplatePanelTest, RedrawsFollowOnlyTheirGuidAndThePartMatchingJobState) {
    model_->matching_enabled = true;
    emit UISignalsAndSlots::Instance().UpdateScanSetting("0000-NOT-REGISTERED");
    EXPECT_EQ(panel_->ResultList()->count(), 0);
    job_state_->job_state = 1;
    emit UISignalsAndSlots::Instance().ShowToolPrimitives(true);
    emit UISignalsAndSlots::Instance().PointCloudRenderWindowFinishedInitNotify();
    EXPECT_EQ(panel_->ResultList()->count(), 0);
    job_state_->job_state = 4;
    emit UISignalsAndSlots::Instance().ShowToolPrimitives(false);
    EXPECT_EQ(panel_->ResultList()->count(), 0);
    emit UISignalsAndSlots::Instance().ShowToolPrimitives(true);
    EXPECT_EQ(panel_->ResultList()->count(), 2);
    panel_->ResultList()->clear();
    emit UISignalsAndSlots::Instance().PointCloudRenderWindowFinishedInitNotify();
    EXPECT_EQ(panel_->ResultList()->count(), 2);
    emit UISignalsAndSlots::Instance().UpdateProjectSetting(ScanCommonGuid::PartMatchingSettingGuid_.c_str());
    EXPECT_EQ(panel_->ResultList()->count(), 2);
}

TEST_F(TemplatePanelTest, WithoutAModelEveryHandlerLeavesThePanelAlone) {
    Manager().job_models.erase(ScanCommonGuid::PartMatchingSettingGuid_);
    Redraw();
    panel_->EnableBox()->click();
    Edit(panel_->MinimumBox(), 5.0);
    panel_->SlotListIndexChanged(0);
    EXPECT_EQ(made_->Size(), 0u);
    EXPECT_EQ(panel_->ResultList()->count(), 0);
}

}  // namespace
}  // namespace Quorvane::ui
