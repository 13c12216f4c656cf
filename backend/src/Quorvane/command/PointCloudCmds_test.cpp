// Point clouds go out once per package, from the core module's package or
// the data-source tool's stream; regenerated clouds as one msgpack buffer.

#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/command/CoreFrameAccess.h"
#include "Quorvane/command/PointCloudCmds.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>
#include <string>

namespace {

using namespace Quorvane;
using namespace Quorvane::command;

class CloudTool : public tools::testing::TestTool {
public:
    CloudTool() { SetToolClassify(ClassifyPointCloud); }
    std::shared_ptr<std::string> GetPointCloudStreamData() override { return stream; }
    std::shared_ptr<std::string> stream;
};

// The frame state, the regenerated-cloud reader and the last published identifier are reached
// through static calls and would outlive a test. The identifier is therefore reset on both sides
// of each test; otherwise a "P1" left from one test would make the next test's "P1" look already
// sent.
class CloudTransmission : public ::testing::Test {
protected:
    void SetUp() override {
        ScanPointCloudTransmissionCmd::ResetLastPublishedIndex();
        tool_ = std::make_shared<CloudTool>();
        tool_->InitTool();
        job_.AppendTool(tool_);
    }
    void TearDown() override {
        CoreFrameAccess::Clear();
        ReGenPointCloudAccess::Set(nullptr);
        ScanPointCloudTransmissionCmd::ResetLastPublishedIndex();
    }

    // A package with the identifier and packed text; a cloud or none.
    std::shared_ptr<std::string> PublishPackage(const std::string& id, bool hasCloud, bool fromTool = false) {
        // Each call publishes a new state. The packed text is set even without a cloud, and the
        // tool's GUID even when the tool is not the data source, so only the two flags decide
        // between the outcomes.
        auto state = std::make_shared<CoreFrameState>();
        state->point_cloud = std::make_shared<PointCloudPackageView>();
        state->point_cloud->has_cloud = hasCloud;
        state->point_cloud->packed = std::make_shared<std::string>("packed-" + id);
        state->active_point_cloud_show_id = id;
        state->data_source_is_point_cloud_tool = fromTool;
        state->data_source_tool_run_time_guid = tool_->GetRunTimeGuid();
        CoreFrameAccess::PublishCoreFrame(state);
        return state->point_cloud->packed;
    }

    static std::shared_ptr<std::string> Run() {
        // A new command each time: what stops a second send has to be the process-wide identifier,
        // not anything kept in the command object.
        ScanPointCloudTransmissionCmd command("41AF0E35-502E-4104-A845-503B05A00FE3");
        command.VekInCoreModulePost();
        return command.ConvertToBuffer();
    }

    tools::testing::ToolModulesScope modules_;
    tools::testing::TestJobScope job_;
    std::shared_ptr<CloudTool> tool_;
};

TEST_F(CloudTransmission, EachPackageGoesOutOnceAndOnlyWithACloud) {
    const auto packed = PublishPackage("P1", true);
    // Comparing the shared pointers checks identity, so an equal copy of the text would fail here.
    EXPECT_EQ(Run(), packed) << "shared, not copied";
    EXPECT_EQ(Run(), nullptr) << "the same package is not sent again";

    // A package without a cloud must not use up its identifier: the last one stays "P1", so the
    // same "P2" still goes out once its cloud is there.
    PublishPackage("P2", false);
    EXPECT_EQ(Run(), nullptr);
    EXPECT_EQ(ScanPointCloudTransmissionCmd::LastPublishedIndex(), "P1");
    const auto filled = PublishPackage("P2", true);
    EXPECT_EQ(Run(), filled);
}

TEST_F(CloudTransmission, AToolWithoutAStreamLeavesThePackage) {
    const auto packed = PublishPackage("P1", true, true);
    EXPECT_EQ(Run(), packed);
    // The second package needs a new identifier, since "P1" has already been taken over and would
    // be held back whatever the stream holds.
    tool_->stream = std::make_shared<std::string>("tool stream");
    PublishPackage("P2", true, true);
    EXPECT_EQ(Run(), tool_->stream);
}

TEST_F(CloudTransmission, RegeneratedCloudsAsOneBuffer) {
    PublishPackage("P1", true, true);
    ScanReGenPointCloundTransmissionCmd none("3063955D-EDF9-4BE1-A09A-8DCDD01E327D");
    none.VekInCoreModulePost();
    EXPECT_FALSE(none.IsNeedToSend()) << "no tool keeps regenerated clouds yet";

    // The reader answers for whichever tool it is asked about and fills one record under the key
    // "k", which keeps the expected bytes below short enough to spell out.
    ReGenPointCloudAccess::Set([](const tools::Tool&, ReGenPointCloudTable& table) {
        ReGenPointCloudRecord record;
        record.packed = std::make_shared<std::string>("ab");
        record.values[0] = 1.0f;
        record.name = "n";
        record.bind_guid = "g";
        // A value above 127 does not fit msgpack's one-byte integer form, so 200 is expected as
        // the two bytes cc c8.
        record.bind_target = 200;
        table["k"] = record;
        return true;
    });
    ScanReGenPointCloundTransmissionCmd command("3063955D-EDF9-4BE1-A09A-8DCDD01E327D");
    command.VekInCoreModulePost();
    ASSERT_TRUE(command.IsNeedToSend());
    const std::string buffer = *command.ConvertToBuffer();
    const std::string name = "ScanReGenPointCloundTransmissionCmd";
    // d9 is msgpack's str 8 header and the next byte the length: 0x24 is 36, the characters of a
    // GUID. The explicit count passed to std::string matters for the later pieces, where zero
    // bytes would otherwise end the text early.
    const std::string head = std::string("\xd9\x24", 2) + "3063955D-EDF9-4BE1-A09A-8DCDD01E327D";
    ASSERT_EQ(buffer.substr(0, head.size()), head);
    const std::size_t afterGuid = head.size() + 2 + 36;  // a fresh run-time GUID as str 8
    // After the name, which appears twice with length 0x23 (35), comes the integer 1 for the
    // single record, then its key, bind target, bind GUID, name, an array of three 32-bit floats
    // (1.0 is 3f800000) and the packed text. The literal "\xa2" stands apart from "ab" because a
    // and b are hex digits and would be read into the escape.
    EXPECT_EQ(buffer.substr(afterGuid), std::string("\xd9\x23", 2) + name + std::string("\xd9\x23", 2) + name +
                                            std::string("\x01\xa1k\xcc\xc8\xa1g\xa1n\x93", 10) +
                                            std::string("\xca\x3f\x80\x00\x00\xca\x00\x00\x00\x00\xca\x00\x00\x00\x00", 15) +
                                            std::string("\xa2" "ab", 3));
}

TEST(CloudProgress, TheProgressIsThePointCloudGenerationsRecord) {
    ScanPointCloudProgressCmd command("79E0F769-5B28-402C-9331-2ACBBC2274C6");
    command.VekInPointGenModulePost();  // no generation: nothing to copy
    Json::Value written;
    ASSERT_TRUE(command.ConvertToJsonValue(written));
    for (const char* key : {"cur_row", "max_row", "cur_len", "max_len", "droped_profile", "sample_count",
                            "trigger_drop", "frame_time"}) {
        EXPECT_EQ(written[key].asDouble(), 0.0) << key;
    }
    PointCloudGenModule::StartUp(SensorLayoutInfoType{false, "A", {"A", 0, 0, 0}, {}, {false, false}});
    auto& generation = PointCloudGenModule::Instance();
    setting::TriggerSourceSetting trigger;
    trigger.source.triggerSource = 2;
    trigger.external.ySpacing.value = 0.5f;
    generation.SetTriggerSrc(trigger);
    generation.SwitchGeneration(true, 100);
    generation.DirtyUpdate();  // fixed length 10 mm: 20 rows
    // Four rows at the 0.5 spacing give the current length of 2.0 expected below, against 20 rows
    // for 10.0.
    generation.RecordFrameRestartInfo(0, 0, 0, 4);
    command.VekInPointGenModulePost();
    // Shutting down before the JSON is written shows that the command answers from its own copy of
    // the record.
    PointCloudGenModule::ShutDown();
    Json::Value passed;
    ASSERT_TRUE(command.ConvertToJsonValue(passed));
    EXPECT_EQ(passed["cur_row"].asUInt(), 4u);
    EXPECT_EQ(passed["max_row"].asUInt(), 20u);
    EXPECT_DOUBLE_EQ(passed["cur_len"].asDouble(), 2.0);
    EXPECT_DOUBLE_EQ(passed["max_len"].asDouble(), 10.0);
    EXPECT_EQ(passed["frame_time"].asDouble(), 0.0);
}

}  // namespace
