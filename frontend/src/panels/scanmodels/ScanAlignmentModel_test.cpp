/*
 * Checks how the alignment model moves data between its parameter tree, its fields and the command
 * it sends. A test usually builds a second model to play the sensor, edits that tree by child
 * path, and reads it into the model under test with ReadFrom. It then changes fields, sends, and
 * inspects the serialized tree of the last command. In these paths child 0 is the type list, 1 the
 * target list, 5 the target's values, 6 the enabled flag, 7 the corners and 8 the calibration
 * flag, so {5, 1} is the target's width.
 */
#include "Quorvane/parameter/ParameterAccess.h"
#include "common/scan/ScanCommonGuid.h"
#include "panels/scanmodels/AlignmentParameterModel.h"
#include "panels/scanmodels/ScanModelsTestSupport.h"

#include <gtest/gtest.h>
#include <json/value.h>

namespace Quorvane::scan {
namespace {

using G = ScanCommonGuid;
using namespace parameter::access;
using parameter::tree::At;

constexpr const char* kAlignmentCommand = "50303EF1-633D-4CD5-A58F-91B4AD1651B0";

class ScanAlignmentModelTest : public testing::ScanModelFixture {
protected:
    static std::shared_ptr<AlignmentParameterModel> Fresh() {
        return Make<AlignmentParameterModel>(G::SensorAlignmentGuid_);
    }
    // Sets the active key of the list at index (its items replaced by keys when given).
    static void SetList(AlignmentParameterModel& model, std::uint32_t index, std::vector<int> keys,
                        int active) {
        // With no keys given the model's own items stay and only the active one changes. The
        // helper has to return void, because ASSERT_TRUE returns from the function it stands in.
        auto list = At<Int32ListOneActiveValueParameter>(model.GetRootParameter(), {index});
        if (!keys.empty()) {
            list->RemoveAllItems();
            for (int key : keys) {
                list->AddListValue(key, "key " + std::to_string(key), "");
            }
        }
        // The argument is an item's key, not its position: with keys 3 and 7, the second item is
        // activated by 7.
        ASSERT_TRUE(list->ActiveListItemByKey(active));
    }
    // The sensor's tree with n corners: sensor "Sn", X n, Z -n.
    static std::shared_ptr<AlignmentParameterModel> SensorWithCorners(std::size_t n) {
        auto sensor = Fresh();
        auto corners = At<GroupParameter>(sensor->GetRootParameter(), {7});
        // Each corner is a group of sensor name, X and Z, in that child order. Corner 2, for
        // example, becomes "S2", 2.0, -2.0, so a mix-up of corners or of the two coordinates shows
        // in the values.
        for (std::uint32_t i = 0; i < n; ++i) {
            corners->AddParameter(
                MakeGroup({MakeWith<StringValueParameter>("S" + std::to_string(i)),
                           MakeWith<DoubleValueParameter>(i), MakeWith<DoubleValueParameter>(-1.0 * i)}),
                i);
        }
        return sensor;
    }
};

// Pins the child layout that the send and the other tests address by path. The type numbers tell
// the parameter classes apart: 3 belongs to the integer at {5, 2}, 14 to the one-active list at
// {5, 5} and 2 to the boolean at {8}.
TEST_F(ScanAlignmentModelTest, AFreshModelHoldsEveryChildItsSendUses) {
    auto alignment = Fresh();
    ASSERT_TRUE(alignment);
    const Json::Value fresh = JsonOf(*alignment);
    EXPECT_EQ(JsonAt(fresh, {0})["name"].asString(), "Type");
    EXPECT_EQ(JsonAt(fresh, {1})["list"][2]["name"].asString(), "Polygon");
    EXPECT_EQ(JsonAt(fresh, {4})["type"].asInt(), 13);
    EXPECT_EQ(JsonAt(fresh, {5, 2})["type"].asInt(), 3);
    EXPECT_FALSE(JsonAt(fresh, {5, 0})["active"].asBool());
    EXPECT_EQ(JsonAt(fresh, {5, 5})["type"].asInt(), 14);
    EXPECT_EQ(JsonAt(fresh, {8})["type"].asInt(), 2);
    EXPECT_TRUE(JsonAt(fresh, {7})["group"].empty());

    // The action field travels as child 2 of the sent tree.
    alignment->action = 2;
    SendAndCheck(*alignment, kAlignmentCommand, false);
    const Json::Value text = made_->LastModelText("parameter_serialize_string");
    EXPECT_EQ(text["guid"].asString(), G::SensorAlignmentGuid_);
    EXPECT_EQ(JsonAt(text, {2})["value"].asInt(), 2);
    const Json::Value dof = JsonAt(text, {5, 5});
    ASSERT_EQ(dof["list"].size(), 1u) << "a stationary alignment offers one degree of freedom";
    EXPECT_EQ(dof["list"][0]["name"].asString(), "X,Z,Y Angle");
}

// The fields type and target hold positions in the sensor's list, while the tree's active_index
// holds the item's key. Keys {3, 7} with 7 active must read as position 1 and type_key 7, and be
// written back as 7.
TEST_F(ScanAlignmentModelTest, TypeAndTargetStayPositionsAndTheTreeGetsTheirKeys) {
    struct Case {
        std::vector<int> keys;
        int active;
        int position;
    } const cases[] = {{{0, 1}, 1, 1}, {{0, 1}, 0, 0}, {{3, 7}, 7, 1}, {{3, 7}, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.active);
        auto sensor = Fresh();
        SetList(*sensor, 0, c.keys, c.active);
        auto alignment = Fresh();
        ReadFrom(*alignment, *sensor);
        EXPECT_EQ(alignment->type, c.position);
        EXPECT_EQ(alignment->type_key, c.active);
        // Writing twice shows that the update does not overwrite the position with the key. If
        // type became 7 in the first round, the second would look up position 7 in a list of two.
        for (int round = 0; round < 2; ++round) {
            alignment->UpdateSettingToParameter();
            EXPECT_EQ(alignment->type, c.position) << "the field stays a position";
            EXPECT_EQ(JsonAt(JsonOf(*alignment), {0})["active_index"].asInt(), c.active);
        }
    }

    // The panel picks the target at position 2 (key 9) and sends.
    auto sensor = Fresh();
    // Three keys that differ from their positions: key 1 is position 0, key 4 position 1, key 9
    // position 2. Setting target to 2 must therefore send 9, and the field must still be 2
    // afterwards.
    SetList(*sensor, 1, {1, 4, 9}, 1);
    auto alignment = Fresh();
    ReadFrom(*alignment, *sensor);
    EXPECT_EQ(alignment->target, 0);
    EXPECT_EQ(alignment->target_show_names.at(9), "key 9");
    alignment->target = 2;
    SendAndCheck(*alignment, kAlignmentCommand, false);
    EXPECT_EQ(JsonAt(made_->LastModelText("parameter_serialize_string"), {1})["active_index"].asInt(), 9);
    EXPECT_EQ(alignment->target, 2);
}

// The pair of type and target selects which record receives the values of child 5. Both stationary
// targets share stationary_bar. A moving alignment has separate records for targets 0 and 1, but
// target 2 goes back to stationary_bar.
TEST_F(ScanAlignmentModelTest, TheRecordFollowsTypeAndTargetAndAMovingPolygonUsesTheStationaryOne) {
    struct Case {
        int type;
        int target;
        AlignmentTargetParams AlignmentParameterModel::*record;
    } const cases[] = {
        {0, 0, &AlignmentParameterModel::stationary_bar},
        {0, 1, &AlignmentParameterModel::stationary_bar},
        {1, 0, &AlignmentParameterModel::moving_flat_surface},
        {1, 1, &AlignmentParameterModel::moving_bar},
        {1, 2, &AlignmentParameterModel::stationary_bar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.target));
        auto sensor = Fresh();
        SetList(*sensor, 0, {}, c.type);
        SetList(*sensor, 1, {}, c.target);
        const auto& root = sensor->GetRootParameter();
        auto height = At<FloatValueParameter>(root, {5, 0});
        // Values unlike the defaults are planted in the sensor's tree, so that finding them in a
        // record shows the read put them there.
        ValueOf(*height) = 4.5f;
        height->SetActive(true);
        ValueOf(*At<Int32ValueParameter>(root, {5, 2})) = 6;
        auto alignment = Fresh();
        ReadFrom(*alignment, *sensor);
        // The case names its record by pointer to member, so one loop body can check different
        // fields of the model.
        const AlignmentTargetParams& record = (*alignment).*c.record;
        EXPECT_FLOAT_EQ(record.height, 4.5f);
        EXPECT_TRUE(record.height_active);
        EXPECT_EQ(record.holes_count, 6);
        // Comparing addresses proves that TargetRecord returns this very record and not another
        // one with equal values.
        EXPECT_EQ(&alignment->TargetRecord(), &record);
        // Each type remembers its target in a field of its own, so only the one for the current
        // type is compared.
        EXPECT_EQ(c.type == 0 ? alignment->stationary_target : alignment->moving_target, c.target);
    }
}

// With type 1 the degree-of-freedom list is built with three entries, against one for a stationary
// alignment. The active entry is the record's dof_key, here 2.
TEST_F(ScanAlignmentModelTest, AMovingSendOffersThreeDegreesOfFreedomWithTheRecordsKey) {
    auto sensor = Fresh();
    SetList(*sensor, 0, {}, 1);
    SetList(*sensor, 1, {}, 1);
    auto alignment = Fresh();
    ReadFrom(*alignment, *sensor);
    // Type 1 with target 1 selects moving_bar, so these edits are the ones the send must pick up.
    alignment->moving_bar.dof_key = 2;
    alignment->moving_bar.width = 30.0f;
    alignment->moving_bar.width_active = true;
    SendAndCheck(*alignment, kAlignmentCommand, false);
    const Json::Value text = made_->LastModelText("parameter_serialize_string");
    const Json::Value dof = JsonAt(text, {5, 5});
    ASSERT_EQ(dof["list"].size(), 3u);
    EXPECT_EQ(dof["list"][2]["name"].asString(), "X,Y,Z,Y Angle,Z Angle");
    EXPECT_EQ(dof["active_index"].asInt(), 2);
    EXPECT_FLOAT_EQ(JsonAt(text, {5, 1})["value"].asFloat(), 30.0f);
    EXPECT_TRUE(JsonAt(text, {5, 1})["active"].asBool());
}

// A send writes into the sensor's own parameters: names and ranges go back
// as they came, and only missing corners are made.
TEST_F(ScanAlignmentModelTest, ASendBuildsTheTargetTheFlagAndTheCornersAnewWithoutTheSensorsNamesAndRanges) {
    auto sensor = SensorWithCorners(2);
    // Names and ranges are planted on some of the sensor's parameters. After the send, those that
    // were rebuilt have lost them and those that were written in place still have them.
    const auto& root = sensor->GetRootParameter();
    auto width = At<FloatValueParameter>(root, {5, 1});
    width->SetName("Width");
    RangeOf(*width) = {true, 1.0f, 500.0f, false};
    At<Int32ListOneActiveValueParameter>(root, {5, 5})->SetName("Degrees Of Freedom");
    At<BooleanValueParameter>(root, {6})->SetName("Enabled");
    auto cornerX = At<DoubleValueParameter>(root, {7, 1, 1});
    RangeOf(*cornerX) = {true, -100.0, 100.0, false};
    ValueOf(*At<BooleanValueParameter>(root, {8})) = true;
    At<Int32ListOneActiveValueParameter>(root, {0})->SetName("Type");

    auto alignment = Fresh();
    ReadFrom(*alignment, *sensor);
    ASSERT_EQ(alignment->polygon_corners.size(), 2u);
    EXPECT_EQ(alignment->polygon_corners[1].sensor, "S1");
    EXPECT_DOUBLE_EQ(alignment->polygon_corners[1].x, 1.0);
    EXPECT_DOUBLE_EQ(alignment->polygon_corners[1].z, -1.0);
    EXPECT_TRUE(alignment->encoder_or_speed_calibration);

    // One existing corner is changed and one is added. The braces fill z first, then x, then the
    // sensor: 3.0 is expected at {7, 2, 2}, which is the Z child.
    alignment->polygon_corners[1].x = 7.0;
    alignment->polygon_corners.push_back({3.0, 2.0, "None"});
    alignment->stationary_bar.width = 12.0f;
    alignment->stationary_bar.width_active = true;
    alignment->alignment_enabled = true;
    SendAndCheck(*alignment, kAlignmentCommand, false);
    const Json::Value text = made_->LastModelText("parameter_serialize_string");
    // New parameters: no name, no range in use.
    EXPECT_EQ(JsonAt(text, {5, 1})["name"].asString(), "");
    EXPECT_FALSE(JsonAt(text, {5, 1})["range"]["use"].asBool());
    EXPECT_FLOAT_EQ(JsonAt(text, {5, 1})["value"].asFloat(), 12.0f);
    EXPECT_TRUE(JsonAt(text, {5, 1})["active"].asBool());
    EXPECT_EQ(JsonAt(text, {5, 5})["name"].asString(), "");
    EXPECT_EQ(JsonAt(text, {6})["name"].asString(), "");
    EXPECT_TRUE(JsonAt(text, {6})["value"].asBool());
    EXPECT_DOUBLE_EQ(JsonAt(text, {7, 1, 1})["value"].asDouble(), 7.0);
    // An existing corner is rebuilt as well: corner 1 keeps its place and takes the new X of 7.0,
    // but the range planted on it is gone.
    EXPECT_FALSE(JsonAt(text, {7, 1, 1})["range"]["use"].asBool());
    EXPECT_EQ(JsonAt(text, {7, 2, 0})["value"].asString(), "None");
    EXPECT_DOUBLE_EQ(JsonAt(text, {7, 2, 2})["value"].asDouble(), 3.0);
    EXPECT_EQ(JsonAt(text, {7})["group"].size(), 3u);
    // The lists and index 8 are written into as they stand.
    EXPECT_EQ(JsonAt(text, {0})["name"].asString(), "Type");
    // The calibration flag was true in the sensor's tree and was not touched since, so it must go
    // back as true.
    EXPECT_TRUE(JsonAt(text, {8})["value"].asBool());

    // Fewer corners: the ones past the list go.
    command::CommandManager::Instance().OnShutDown();
    alignment->polygon_corners.resize(1);
    SendAndCheck(*alignment, kAlignmentCommand, false);
    EXPECT_EQ(JsonAt(made_->LastModelText("parameter_serialize_string"), {7})["group"].size(), 1u);
}

// A count well above the few corners of the other tests shows that neither the read nor the send
// stops early. Corners count from 0, so the last of 67 is "S66".
TEST_F(ScanAlignmentModelTest, EveryCornerOfTheSensorIsReadAndSent) {
    auto alignment = Fresh();
    ReadFrom(*alignment, *SensorWithCorners(67));
    ASSERT_EQ(alignment->polygon_corners.size(), 67u);
    EXPECT_EQ(alignment->polygon_corners.back().sensor, "S66");
    SendAndCheck(*alignment, kAlignmentCommand, false);
    EXPECT_EQ(JsonAt(made_->LastModelText("parameter_serialize_string"), {7})["group"].size(), 67u);
}

TEST_F(ScanAlignmentModelTest, TreesWithAnotherClassAtAChildOrAStrangeCornerAreRefused) {
    auto alignment = Fresh();
    // A good read first, so that the model holds a known tree with one corner before the refused
    // ones arrive.
    ReadFrom(*alignment, *SensorWithCorners(1));
    auto otherCalibration = SensorWithCorners(1);
    // Each tree differs from an accepted one in the class at a single index: an integer in place
    // of the calibration boolean, an integer in place of a corner group, and a float in place of
    // the degree-of-freedom list.
    std::static_pointer_cast<GroupParameter>(otherCalibration->GetRootParameter())
        ->AddParameter(MakeWith<Int32ValueParameter>(1), 8);
    auto strangeCorner = SensorWithCorners(2);
    At<GroupParameter>(strangeCorner->GetRootParameter(), {7})
        ->AddParameter(MakeWith<Int32ValueParameter>(3), 1);
    auto otherDof = SensorWithCorners(1);
    At<GroupParameter>(otherDof->GetRootParameter(), {5})
        ->AddParameter(MakeWith<FloatValueParameter>(1.0f), 5);
    for (const auto& sensor : {otherCalibration, strangeCorner, otherDof}) {
        EXPECT_FALSE(alignment->ConvertJsonToParameter(JsonOf(*sensor)));
        // The fields are filled again from whatever tree the model now holds. A refused read must
        // not have replaced it, so the single corner of the first read comes back.
        alignment->UpdateParameterToSetting();
        ASSERT_EQ(alignment->polygon_corners.size(), 1u) << "the old tree stays";
    }
}

}  // namespace
}  // namespace Quorvane::scan
