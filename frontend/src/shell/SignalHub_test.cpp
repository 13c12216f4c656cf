#include "command/CommandTestSupport.h"
#include "command/TimerCommandManager.h"
#include "common/desktop/testing/GuiTesting.h"
#include "shell/MetaTypes.h"
#include "shell/ModelGuids.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <QSequentialIterable>
#include <QVariant>

#include <thread>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;

class SignalHubTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterHubMetaTypes();
        scope_.Start<UISignalsAndSlots>();
    }
    UISignalsAndSlots& Hub() { return UISignalsAndSlots::Instance(); }

    testing::ModuleScope scope_;
};

TEST_F(SignalHubTest, DefaultedLastArguments) {
    std::vector<bool> sends;
    std::vector<bool> realUpdates;
    QObject::connect(&Hub(), &UISignalsAndSlots::NotifyActiveToolRuntimeGuid, &Hub(),
                     [&](const QString&, bool send) { sends.push_back(send); });
    QObject::connect(&Hub(), &UISignalsAndSlots::UpdateToolFeatureRealInfo, &Hub(),
                     [&](bool real) { realUpdates.push_back(real); });
    emit Hub().NotifyActiveToolRuntimeGuid("rtg");
    emit Hub().NotifyActiveToolRuntimeGuid("rtg", false);
    emit Hub().UpdateToolFeatureRealInfo();
    EXPECT_EQ(sends, (std::vector<bool>{true, false}));
    EXPECT_EQ(realUpdates, (std::vector<bool>{false}));
}

TEST_F(SignalHubTest, ConnectionChangesEmittedOnAnotherThreadArriveQueued) {
    std::vector<std::pair<uint, QString>> received;
    QObject receiver;
    QObject::connect(&Hub(), &UISignalsAndSlots::ConnectionStatusChanged, &receiver,
                     [&](uint order, port::CommuStatusObject::ConnectState state, const QString& text) {
                         received.emplace_back(
                             order, text + (state == port::CommuStatusObject::Connected ? "+" : "-"));
                     });
    std::thread([this] {
        emit Hub().ConnectionStatusChanged(1, port::CommuStatusObject::Connected, "Net state:\tconnected");
    }).join();
    EXPECT_TRUE(received.empty()) << "a queued delivery waits for the receiver's event loop";
    ASSERT_TRUE(testing::WaitFor([&] { return !received.empty(); }, 10s));
    EXPECT_EQ(received[0].first, 1u);
    EXPECT_EQ(received[0].second, "Net state:\tconnected+");
}

TEST_F(SignalHubTest, SequencesRegisteredAsIterable) {
    const QVariant texts = QVariant::fromValue(std::vector<QString>{"a", "b"});
    ASSERT_TRUE(texts.canConvert<QVariantList>());
    QStringList walked;
    for (const QVariant& element : texts.value<QSequentialIterable>()) {
        walked << element.toString();
    }
    EXPECT_EQ(walked, (QStringList{"a", "b"}));

    const QVariant numbers = QVariant::fromValue(std::vector<std::uint64_t>{7, 1ull << 40});
    std::vector<std::uint64_t> values;
    for (const QVariant& element : numbers.value<QSequentialIterable>()) {
        values.push_back(element.toULongLong());
    }
    EXPECT_EQ(values, (std::vector<std::uint64_t>{7, 1ull << 40}));
}

TEST_F(SignalHubTest, ShortNamesAreAliasesOfTheQualifiedOnes) {
    for (const auto& [qualified, alias] : std::vector<std::pair<const char*, const char*>>{
             {"Quorvane::port::CommuStatusObject::ConnectState", "port::CommuStatusObject::ConnectState"},
             {"Quorvane::command::CommandObjectType::CmdNetType", "command::CommandObjectType::CmdNetType"},
             {"Quorvane::command::CommandObjectType::ToolInfo", "command::CommandObjectType::ToolInfo"},
             {"Quorvane::command::CommandObjectType::CommandState",
              "command::CommandObjectType::CommandState"},
             {"Quorvane::command::CommandObjectType::CmdInfo", "command::CommandObjectType::CmdInfo"},
             {"Quorvane::command::CommandObjectType::CmdMonitorMetaInfo",
              "command::CommandObjectType::CmdMonitorMetaInfo"},
             {"Quorvane::error::ErrorObject", "error::ErrorObject"},
             {"Quorvane::command::DebugExternalSignalPulseTypePtr", "DebugExternalSignalPulseTypePtr"},
             {"std::vector<Quorvane::command::DebugExternalSignalPulseTypePtr>",
              "std::vector<DebugExternalSignalPulseTypePtr>"},
             {"std::shared_ptr<Quorvane::visual::PointCloudDataSet>", "VisualPointCloudDataSetType"},
             {"std::shared_ptr<Quorvane::visual::PointToolReGenPointCloudDataSet>",
              "VisualPcToolReGenPointCloudDataSetType"},
             {"std::vector<std::shared_ptr<Quorvane::visual::PointToolReGenPointCloudDataSet>>",
              "std::vector<VisualPcToolReGenPointCloudDataSetType>"}}) {
        const int id = QMetaType::type(qualified);
        EXPECT_NE(id, QMetaType::UnknownType) << qualified;
        EXPECT_EQ(QMetaType::type(alias), id) << alias;
    }
    EXPECT_NE(QMetaType::type("std::vector<uint64_t>"), QMetaType::UnknownType);
    EXPECT_EQ(sizeof(port::CommuStatusObject::ConnectState), 4u);
}

TEST_F(SignalHubTest, LateConnectionNotificationsChangeNothing) {
    std::vector<std::string> cleared;
    QObject::connect(&Hub(), &UISignalsAndSlots::ClearProfileData, &Hub(),
                     [&] { cleared.push_back("profile"); });
    QObject::connect(&Hub(), &UISignalsAndSlots::ClearToolPrimitives, &Hub(),
                     [&] { cleared.push_back("tools"); });
    command::TimerCommandManager watcher;
    emit Hub().ConnectionStatusChanged(2, port::CommuStatusObject::Connected, "");
    EXPECT_TRUE(watcher.IsTimerActive());
    EXPECT_EQ(watcher.GetLastOrder(), 2u);
    // Older and equal orders come late: neither stops the timer nor clears the views.
    emit Hub().ConnectionStatusChanged(1, port::CommuStatusObject::Disconnected, "");
    emit Hub().ConnectionStatusChanged(2, port::CommuStatusObject::Disconnected, "");
    EXPECT_TRUE(watcher.IsTimerActive());
    EXPECT_TRUE(cleared.empty());
    emit Hub().ConnectionStatusChanged(3, port::CommuStatusObject::Disconnected, "");
    EXPECT_FALSE(watcher.IsTimerActive());
    EXPECT_EQ(cleared, (std::vector<std::string>{"profile", "tools"}));
}

TEST(ModelIdentifiers, TheDesktopNamesTheBackendsModels) {
    using project::GlobalParameterModelCommonGuid;
    using scan::ScanCommonGuid;
    const std::vector<std::pair<std::string, const char*>> table{
        {GlobalParameterModelCommonGuid::GlobalMotionCalibrationGuid_,
         "D5F81306-2F3A-4E5B-805C-8E4000A8D99B"},
        {GlobalParameterModelCommonGuid::PlayStateModelGuid_, "BE69CBCC-76D9-45E8-95DD-923DFA1F7731"},
        {ScanCommonGuid::ActiveAreaGuid_, "F93A89C5-05E5-448A-A42B-CA4B2DEED39B"},
        {ScanCommonGuid::FilterDecimationXGuid_, "118E6103-D55D-43A1-9717-A37D763A0E9E"},
        {ScanCommonGuid::FilterDecimationYGuid_, "AD341307-A598-49EC-A2ED-DABDC8AA396C"},
        {ScanCommonGuid::FilterGapFillingXGuid_, "9D32A30A-E19F-4DFE-9B5C-505D36E9E23A"},
        {ScanCommonGuid::FilterGapFillingYGuid_, "93BDDA88-2104-4322-A334-8BD43B885A37"},
        {ScanCommonGuid::FilterMedianXGuid_, "48210C8C-5FB4-43A0-85BB-C0925E0A953B"},
        {ScanCommonGuid::FilterMedianYGuid_, "9E1DFE0C-601B-4997-B418-B0CF0EFDE3AC"},
        {ScanCommonGuid::FilterSmoothingXGuid_, "9BF6A40A-4761-4838-85D3-FB1C5B07AC60"},
        {ScanCommonGuid::FilterSmoothingYGuid_, "D1CB6937-4E36-4B0C-BFBB-D5B1FC35BBB7"},
        {ScanCommonGuid::JobStateModeGuid_, "AD2054D4-2B14-4EF2-8C46-11965964DAF7"},
        {ScanCommonGuid::laserParamGuid_, "DEA16047-ADEB-4D37-818B-6E4F8DF3ED17"},
        {ScanCommonGuid::MainMeasurementAreaGuid_, "164A1E5B-F4B2-4376-A6B7-36082C8E4B08"},
        {ScanCommonGuid::MatrixEditGuid_, "A862C6D8-3D8E-4CC3-BE63-8B532784698A"},
        {ScanCommonGuid::MeasurementAreaGuid_, "E5B17B17-BDC5-43BC-993E-B910997AAB30"},
        {ScanCommonGuid::MotionCalibration_, "A2CD0DE2-EEEA-4A74-8CBB-E933C23A8CB7"},
        {ScanCommonGuid::PartDetectionGuid_, "0CDB3BA5-7B60-45D4-9732-23FA56829B62"},
        {ScanCommonGuid::PartMatchingSettingGuid_, "94C63999-0CC2-448C-91E7-1C7096E232B4"},
        {ScanCommonGuid::PointCloudGenGuid_, "D1BCD5F4-5653-4C69-81A7-7871ACCB7E35"},
        {ScanCommonGuid::PointCloudMeasureRange_, "6DB2F074-B4E7-4FCE-B08A-70C4A6CE28B5"},
        {ScanCommonGuid::ScanCollectIntensity_, "3C7CC4B3-A4E0-4D06-9641-A623C225F6DD"},
        {ScanCommonGuid::ScanExposeSettingGuid_, "1CEE22EE-8554-4B2A-91E3-FD7D4F7581EF"},
        {ScanCommonGuid::ScanModeGuid_, "3576AAC7-1247-4BA6-A038-A80EBCE98714"},
        {ScanCommonGuid::ScanUniformSpacingGuid_, "8DE3972F-0246-4E1E-8900-34E89B51AB22"},
        {ScanCommonGuid::SensorAdvancedGuid_, "B560EC8C-AF00-45E2-8252-79E89FBADFAC"},
        {ScanCommonGuid::SensorAlignmentGuid_, "4A0014C8-EBF4-467C-9829-D57D6CE5940B"},
        {ScanCommonGuid::HDRParameterGuid_, "27BD64CD-647D-447B-8A45-B2A33B3181AC"},
        {ScanCommonGuid::SensorPointSpacing_, "3D263948-BD59-44E2-BDC2-828CA2A846C3"},
        {ScanCommonGuid::SensorTransformationGuid_, "9F4D2E22-E39A-48C3-8DE6-94A507AC3AA3"},
        {ScanCommonGuid::SubSamplingGuid_, "C5D2B36F-8BB2-41AA-B2CC-DD9E618B23DA"},
        {ScanCommonGuid::TriggleSourceGuid_, "483FCF6A-4072-4717-9276-84635F68A332"}};
    for (const auto& [constant, value] : table) {
        EXPECT_EQ(constant, value);
    }
}

}  // namespace
}  // namespace Quorvane::ui
