/*
 * Checks the two measurement-area models and the active-area model: their fresh trees, what they
 * accept from a sensor, and what their commands carry. The measurement areas send their whole
 * serialized tree, whereas the active area sends an operation type and twelve named numbers taken
 * from its fields. The last tests cover state shared through singletons, namely the command
 * manager's busy handler and the scan models registered for commands.
 */
#include "Quorvane/parameter/ParameterAccess.h"
#include "command/CommandModels.h"
#include "common/scan/ScanCommonGuid.h"
#include "panels/scanmodels/ActiveAreaModel.h"
#include "panels/scanmodels/MeasurementAreaModel.h"
#include "panels/scanmodels/ScanModelTable.h"
#include "panels/scanmodels/ScanModelsTestSupport.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <cmath>
#include <limits>

namespace Quorvane::scan {
namespace {

using G = ScanCommonGuid;
using namespace parameter::access;
using parameter::tree::At;

// The measurement areas are sent under this GUID and the active area under the next one. The
// busy-handler test depends on the two being different.
constexpr const char* kModifyCommand = "26C146DC-FF2D-46BC-B98D-89F2D42E5EF5";
constexpr const char* kRegionCommand = "B183769F-7D8F-49C4-A6AC-CC234713A50F";
// Listed in the order of the active area's children 1 to 12, so key i belongs to child i + 1. For
// example, index 9, "z_start_cur_value", is child 10.
const char* const kRoiKeys[12] = {
    "x_field_view_cur_value",      "x_field_view_min_value",      "x_field_view_max_value",
    "measurement_range_cur_value", "measurement_range_min_value", "measurement_range_max_value",
    "x_start_cur_value",           "x_start_min_value",           "x_start_max_value",
    "z_start_cur_value",           "z_start_min_value",           "z_start_max_value"};

class ScanAreaModelsTest : public testing::ScanModelFixture {};

TEST_F(ScanAreaModelsTest, MeasurementAreasKeepTheirCornerOrderAndSendExactlyEightValuesWithTheJob) {
    // Four corners of two numbers each. The first two corners share -12.5 and the last two 12.5,
    // so this is row order and not a walk round the outline.
    const AreaCorners initial = {-19.2f, -12.5f, 19.2f, -12.5f, -19.2f, 12.5f, 19.2f, 12.5f};
    auto area = Make<MeasurementAreaModel>(G::MeasurementAreaGuid_);
    auto main = Make<MainMeasurementAreaModel>(G::MainMeasurementAreaGuid_);
    ASSERT_TRUE(area && main);
    EXPECT_EQ(area->corners, initial);
    EXPECT_EQ(main->corners, initial);
    EXPECT_EQ(JsonOf(*area)["value"]["name"].asString(), "Measurement area");
    EXPECT_EQ(JsonOf(*main)["value"]["name"].asString(), "Main measurement area");
    // The plain area keeps its array at child 0. The main area has a flag there, which moves its
    // array to child 1, so the paths below differ between the two models.
    EXPECT_EQ(JsonAt(JsonOf(*area), {0})["type"].asInt(), 12);
    EXPECT_EQ(JsonAt(JsonOf(*main), {0})["type"].asInt(), 2);

    // The sensor sends ten values; the first eight are the corners.
    auto sensor = Make<MainMeasurementAreaModel>(G::MainMeasurementAreaGuid_);
    ValueOf(*At<BooleanValueParameter>(sensor->GetRootParameter(), {0})) = true;
    ValueOf(*At<FloatArrayValueParameter>(sensor->GetRootParameter(), {1})) = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ReadFrom(*main, *sensor);
    EXPECT_TRUE(main->main_area_flag);
    EXPECT_EQ(main->corners, (AreaCorners{1, 2, 3, 4, 5, 6, 7, 8}));
    // The last corner value is changed to show that the cut to eight keeps index 7. The sent array
    // must have exactly eight values even though ten were read.
    main->corners[7] = 80.0f;
    SendAndCheck(*main, kModifyCommand, true);
    Json::Value text = made_->LastModelText("parameter_serialize_string");
    EXPECT_EQ(text["guid"].asString(), G::MainMeasurementAreaGuid_);
    ASSERT_EQ(JsonAt(text, {1})["value"].size(), 8u);
    EXPECT_FLOAT_EQ(JsonAt(text, {1})["value"][7].asFloat(), 80.0f);

    command::CommandManager::Instance().OnShutDown();
    area->corners[0] = -30.0f;
    SendAndCheck(*area, kModifyCommand, true);
    text = made_->LastModelText("parameter_serialize_string");
    ASSERT_EQ(JsonAt(text, {0})["value"].size(), 8u);
    EXPECT_FLOAT_EQ(JsonAt(text, {0})["value"][0].asFloat(), -30.0f);
}

TEST_F(ScanAreaModelsTest, AreasOfFewerThanEightValuesAreRefusedAndTheCornersStay) {
    // Seven values are one short of the minimum, and the empty list is the extreme case.
    const std::vector<float> bad[] = {{1, 2, 3, 4, 5, 6, 7}, {}};
    for (const auto& values : bad) {
        SCOPED_TRACE(values.size());
        auto area = Make<MeasurementAreaModel>(G::MeasurementAreaGuid_);
        auto sensor = Make<MeasurementAreaModel>(G::MeasurementAreaGuid_);
        ValueOf(*At<FloatArrayValueParameter>(sensor->GetRootParameter(), {0})) = values;
        EXPECT_FALSE(area->ConvertJsonToParameter(JsonOf(*sensor)));
        // The refused tree was not taken, so this refills the corners from the model's own initial
        // one and -19.2 is still there.
        area->UpdateParameterToSetting();
        EXPECT_FLOAT_EQ(area->corners[0], -19.2f);

        auto main = Make<MainMeasurementAreaModel>(G::MainMeasurementAreaGuid_);
        auto mainSensor = Make<MainMeasurementAreaModel>(G::MainMeasurementAreaGuid_);
        ValueOf(*At<FloatArrayValueParameter>(mainSensor->GetRootParameter(), {1})) = values;
        EXPECT_FALSE(main->ConvertJsonToParameter(JsonOf(*mainSensor)));
    }
    EXPECT_TRUE(Logged("needs 8 values"));

    // Eight values are taken as the sensor gives them, not-finite ones too.
    const float inf = std::numeric_limits<float>::infinity();
    auto area = Make<MeasurementAreaModel>(G::MeasurementAreaGuid_);
    auto sensor = Make<MeasurementAreaModel>(G::MeasurementAreaGuid_);
    // Only the count is checked, so negative infinity in the last place passes through to the
    // corner unchanged.
    ValueOf(*At<FloatArrayValueParameter>(sensor->GetRootParameter(), {0})) = {1, 2, 3, 4, 5, 6, 7, -inf};
    ASSERT_TRUE(area->ConvertJsonToParameter(JsonOf(*sensor)));
    area->UpdateParameterToSetting();
    EXPECT_FLOAT_EQ(area->corners[0], 1.0f);
    EXPECT_EQ(area->corners[7], -inf);
}

// Child 0 is the operation type, 1 to 12 are the floats, and 13 and 14 are booleans. The floats
// come in threes of current, minimum and maximum, and in a fresh tree only the current one of each
// three is active.
TEST_F(ScanAreaModelsTest, AFreshActiveAreaHoldsItsFifteenChildren) {
    auto active = Make<ActiveAreaModel>(G::ActiveAreaGuid_);
    ASSERT_TRUE(active);
    const Json::Value fresh = JsonOf(*active);
    EXPECT_EQ(fresh["value"]["name"].asString(), "Active area");
    EXPECT_EQ(fresh["value"]["group"].size(), 15u);
    EXPECT_EQ(JsonAt(fresh, {0})["type"].asInt(), 3);
    const struct {
        int index;
        float value;
        bool active;
    } expected[] = {{1, 30.0f, true},   {2, 0.0f, false},   {3, 30.0f, false},   {4, 25.0f, true},
                    {5, 0.0f, false},   {6, 25.0f, false},  {7, -15.0f, true},   {8, -15.0f, false},
                    {9, -15.0f, false}, {10, -12.5f, true}, {11, -12.5f, false}, {12, -12.5f, false}};
    for (const auto& e : expected) {
        EXPECT_EQ(JsonAt(fresh, {e.index})["type"].asInt(), 4) << e.index;
        EXPECT_FLOAT_EQ(JsonAt(fresh, {e.index})["value"].asFloat(), e.value) << e.index;
        EXPECT_EQ(JsonAt(fresh, {e.index})["active"].asBool(), e.active) << e.index;
    }
    EXPECT_FALSE(JsonAt(fresh, {13})["value"].asBool());
    EXPECT_TRUE(JsonAt(fresh, {14})["value"].asBool());
}

TEST_F(ScanAreaModelsTest, TheActiveAreaSendsTwelveValuesWithoutTheirFlags) {
    auto sensor = Make<ActiveAreaModel>(G::ActiveAreaGuid_);
    const auto& root = sensor->GetRootParameter();
    // Child i gets the value 2i and is active when i is even, which makes each child recognisable.
    // x_field_view_min is child 2, so it must read 4.0 and active.
    for (std::uint32_t i = 1; i <= 12; ++i) {
        auto number = At<FloatValueParameter>(root, {i});
        ValueOf(*number) = static_cast<float>(i) * 2.0f;
        number->SetActive(i % 2 == 0);
    }
    ValueOf(*At<Int32ValueParameter>(root, {0})) = 1;
    ValueOf(*At<BooleanValueParameter>(root, {14})) = false;
    auto active = Make<ActiveAreaModel>(G::ActiveAreaGuid_);
    ReadFrom(*active, *sensor);
    EXPECT_EQ(active->roi_operation_type, 1);
    EXPECT_FALSE(active->roi_editable);
    EXPECT_FLOAT_EQ(active->x_field_view_min.value, 4.0f);
    EXPECT_TRUE(active->x_field_view_min.active);
    EXPECT_TRUE(active->z_start_max.active);
    // The model under test was made directly and never handed to the manager, so its operation
    // type of 1 is not what the commands' side sees.
    EXPECT_EQ(command::CommandModels::ScanModels()->GetRoiOperationType(), 0) << "not in the manager";

    active->roi_operation_type = 3;
    active->z_start_cur.value = -40.0f;
    const auto command = SendAndCheck(*active, kRegionCommand, false);
    ASSERT_TRUE(command);
    // JsonCpp returns member names sorted, so the comparison does not depend on insertion order.
    // It also proves that nothing else travels, the active flags included.
    EXPECT_EQ(command->members.getMemberNames(),
              (std::vector<std::string>{"roi_operation_type", "roi_values"}));
    EXPECT_EQ(command->members["roi_operation_type"].asInt(), 3);
    const Json::Value values = command->members["roi_values"];
    ASSERT_EQ(values.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
        // Only the edited value departs from the pattern: index 0 expects 2, index 11 expects 24,
        // and index 9 expects -40 in place of 20.
        const float want = i == 9 ? -40.0f : static_cast<float>(i + 1) * 2.0f;
        EXPECT_FLOAT_EQ(values[kRoiKeys[i]].asFloat(), want) << kRoiKeys[i];
    }
    // The command is built from the fields. Child 10 still holds the sensor's 20 although -40 was
    // sent.
    EXPECT_FLOAT_EQ(JsonAt(JsonOf(*active), {10})["value"].asFloat(), 20.0f) << "the send leaves the tree";

    // A value that is not finite goes out as it is.
    command::CommandManager::Instance().OnShutDown();
    active->x_start_max.value = std::numeric_limits<float>::infinity();
    const auto infinite = SendAndCheck(*active, kRegionCommand, false);
    ASSERT_TRUE(infinite);
    EXPECT_EQ(infinite->members["roi_values"]["x_start_max_value"].asFloat(),
              std::numeric_limits<float>::infinity());
}

// While a region selection waits for its save, its busy handler lets the
// region command through: the active area may send, any other model's
// check interrupts the selection.
TEST_F(ScanAreaModelsTest, APendingRegionSelectionLetsOnlyTheActiveAreaThrough) {
    auto active = Make<ActiveAreaModel>(G::ActiveAreaGuid_);
    auto area = Make<MeasurementAreaModel>(G::MeasurementAreaGuid_);
    int interrupted = 0;
    auto& manager = command::CommandManager::Instance();
    // The handler is installed with the list of commands it lets pass. The active area's check is
    // for the region command, so it succeeds without running the handler.
    ASSERT_TRUE(manager.SetBusyHandler([&interrupted] { ++interrupted; }, {kRegionCommand}));
    EXPECT_TRUE(active->CanSendToBackend());
    EXPECT_EQ(interrupted, 0);

    ASSERT_TRUE(manager.SetBusyHandler([&interrupted] { ++interrupted; }, {kRegionCommand}));
    // This check runs the handler and fails. Running it also removes it, which is why the same
    // check succeeds the second time.
    EXPECT_FALSE(area->CanSendToBackend());
    EXPECT_EQ(interrupted, 1);
    EXPECT_TRUE(area->CanSendToBackend()) << "the handler ran once and is gone";

    // Every other model's check interrupts the selection too.
    for (const auto& [guid, creator] : ScanModelTable()) {
        // Table entries without a creator have no model to build, and the active area is the one
        // exception already checked above.
        if (!creator || guid == G::ActiveAreaGuid_) {
            continue;
        }
        const auto model = creator(guid);
        // Each check uses the handler up, so it is installed anew for every model, and the counter
        // restarts so that 1 means this model alone.
        interrupted = 0;
        ASSERT_TRUE(manager.SetBusyHandler([&interrupted] { ++interrupted; }, {kRegionCommand}));
        EXPECT_FALSE(model->CanSendToBackend()) << guid;
        EXPECT_EQ(interrupted, 1) << guid;
    }
}

TEST_F(ScanAreaModelsTest, TheRegionCommandsStepReadsTheActiveAreasOperation) {
    Json::Value scanSetting;
    auto active = Make<ActiveAreaModel>(G::ActiveAreaGuid_);
    Json::Value sensor;
    sensor["device_id"] = "D1";
    // The active area is placed in the settings of the device marked active, so that the manager
    // builds its own model from it.
    sensor["models"].append(JsonOf(*active));
    scanSetting["sensor_group"]["active_device"] = "D1";
    scanSetting["sensor_group"]["sensors"].append(sensor);
    ASSERT_TRUE(Manager().ConvertJsonToSettingParameter(scanSetting));
    // The cast yields null if the manager holds no such model or one of another class, which the
    // next line catches.
    auto held =
        std::dynamic_pointer_cast<ActiveAreaModel>(Manager().GetParameterModelByGuid(G::ActiveAreaGuid_, ""));
    ASSERT_TRUE(held);
    // Only the field is set and the tree is not updated, so the getter must be reading the field
    // of the model the manager holds.
    held->roi_operation_type = 1;
    EXPECT_EQ(command::CommandModels::ScanModels()->GetRoiOperationType(), 1);
}

}  // namespace
}  // namespace Quorvane::scan
