#include "Quorvane/project/DefaultJob.h"

#include "Quorvane/Tools/framework/ToolRuntimeDataShareManager.h"
#include "Quorvane/project/JobFactory.h"
#include "Quorvane/project/JobList.h"
#include "Quorvane/project/ProjectTestSupport.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <limits>
#include <new>

namespace Quorvane::job {
namespace {

using testing::LoggingTool;
using testing::MakeLoggingTool;
using tools::testing::RawValueOf;

constexpr std::uint64_t kXTag = 0x1;

class DefaultJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        job_ = JobManager::Instance().GetDefaultJob();
        ASSERT_NE(job_, nullptr);
    }
    std::shared_ptr<LoggingTool> AddTool() {
        auto tool = MakeLoggingTool(log_);
        EXPECT_TRUE(job_->AppendTool(tool));
        tool->UpdateParams();
        return tool;
    }
    // What every edit of the job ends with.
    void Rewire() {
        job_->UpdateToolsConfluence();
        job_->UpdateToolVekOrder();
    }
    void ProfileFrame() {
        log_->clear();
        job_->Vek(tools::Tool::ProfileGroup(), tools::Tool::ProfileGroup());
    }
    static double Anchor(const tools::testing::TestTool& tool) {
        const auto* record = tool.GetXAnchor().Record();
        return record ? std::get<1>(*record) : -1.0;
    }

    testing::JobModulesScope modules_;
    std::shared_ptr<std::vector<std::string>> log_ = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<Job> job_;
};

TEST_F(DefaultJobTest, ToolsRunAfterTheToolsWhoseValuesTheyTakeEveryFrame) {
    // The consumer comes first by index, the producer of its anchor after.
    const auto consumer = AddTool();
    const auto producer = AddTool();
    producer->OutputValue()->SetTag(kXTag);
    producer->SetFixedValue(4.0);
    Rewire();
    ASSERT_TRUE(consumer->ChooseXAnchor(producer->OutputValue()->GetRunTimeGuid()));
    Rewire();
    ASSERT_TRUE(consumer->IsAnchoringValid());

    ProfileFrame();
    EXPECT_EQ(*log_, (std::vector<std::string>{producer->GetRunTimeGuid(), consumer->GetRunTimeGuid()}));
    EXPECT_EQ(RawValueOf(*consumer->OutputValue()), 4.0) << "the value of this frame, not the last";
    producer->SetFixedValue(6.0);
    ProfileFrame();
    EXPECT_EQ(RawValueOf(*consumer->OutputValue()), 6.0);

    // A copy of the consumer keeps its anchor and also runs after it.
    const auto copy = MakeLoggingTool(log_);
    consumer->CopyTo(copy);
    copy->CacheParamers();
    copy->UpdateParams();
    ASSERT_TRUE(job_->AppendTool(copy));
    Rewire();
    producer->SetFixedValue(7.0);
    ProfileFrame();
    ASSERT_EQ(log_->size(), 3U);
    EXPECT_EQ(log_->front(), producer->GetRunTimeGuid());
    EXPECT_EQ(RawValueOf(*copy->OutputValue()), 7.0);

    // Moving the producer to the front keeps the order right.
    while (job_->UpOrDownMoveToolOrder(producer->GetRunTimeGuid(), true)) {
    }
    EXPECT_EQ(job_->GetToolIndex(producer->GetRunTimeGuid()).second, 1U);
    Rewire();
    ProfileFrame();
    EXPECT_EQ(log_->front(), producer->GetRunTimeGuid());

    // Without its producer the consumer still runs, unanchored.
    ASSERT_TRUE(job_->RemoveTool(producer->GetRunTimeGuid()));
    Rewire();
    ProfileFrame();
    EXPECT_EQ(*log_, (std::vector<std::string>{consumer->GetRunTimeGuid(), copy->GetRunTimeGuid()}));
    EXPECT_FALSE(consumer->IsAnchoringValid());
}

TEST_F(DefaultJobTest, EachFrameKindRunsItsTools) {
    const auto profile = AddTool();
    const auto cloud = AddTool();
    cloud->SetClassify(tools::Tool::ClassifyPointCloud);
    const auto script = AddTool();
    script->SetClassify(tools::Tool::ClassifyScript);
    const auto disabled = AddTool();
    disabled->SetState(0);
    Rewire();
    auto& results = tools::ToolRuntimeDataShareManager::Instance();
    const auto before = results.GetResultCount();

    ProfileFrame();
    EXPECT_EQ(*log_, (std::vector<std::string>{profile->GetRunTimeGuid(), script->GetRunTimeGuid()}));
    log_->clear();
    job_->Vek(tools::Tool::MeshGroup(), tools::Tool::MeshGroup());
    EXPECT_EQ(*log_, (std::vector<std::string>{profile->GetRunTimeGuid(), cloud->GetRunTimeGuid(),
                                               script->GetRunTimeGuid()}));
    log_->clear();
    EXPECT_FALSE(job_->Vek(tools::Tool::RawCloudMap()));
    EXPECT_EQ(log_->size(), 3U);
    EXPECT_EQ(results.GetResultCount(), before + 3) << "one finished run per frame";

    // A failed point-cloud frame marks the point-cloud tools only.
    job_->AssertVekResult({1, 1});
    EXPECT_EQ(cloud->GetResult(), 0);
    job_->AssertVekResult({2, 0});
    EXPECT_EQ(cloud->GetResult(), 0);
    job_->AssertVekResult({1, 0});
    EXPECT_EQ(cloud->GetResult(), DefaultJob::kPointCloudRunFailed);
    EXPECT_EQ(profile->GetResult(), 0);
}

// A profile tool that finds its profile not uniformly sampled.
class NotUniformTool : public LoggingTool {
public:
    using LoggingTool::LoggingTool;
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override {
        LoggingTool::Vek(top, bottom);
        return 8;
    }
};

TEST_F(DefaultJobTest, AProfileToolKeepsTheStatusOfItsRunAsItsResult) {
    auto notUniform = std::make_shared<NotUniformTool>(log_);
    notUniform->InitTool();
    notUniform->CacheParamers();
    ASSERT_TRUE(job_->AppendTool(notUniform));
    notUniform->UpdateParams();
    const auto consumer = AddTool();
    const auto producer = AddTool();
    producer->OutputValue()->SetTag(kXTag);
    Rewire();
    ASSERT_TRUE(consumer->ChooseXAnchor(producer->OutputValue()->GetRunTimeGuid()));
    Rewire();

    // Anchored on a value that is no number: anchoring failed, status 4.
    producer->SetFixedValue(std::numeric_limits<double>::quiet_NaN());
    ProfileFrame();
    EXPECT_EQ(notUniform->GetResult(), 8);
    EXPECT_EQ(consumer->GetResult(), 4);
    EXPECT_EQ(producer->GetResult(), 0);
    // The next good frame stores 0 again.
    producer->SetFixedValue(2.0);
    ProfileFrame();
    EXPECT_EQ(consumer->GetResult(), 0);
}

// A cloud tool whose buffers do not fit.
class OutOfMemoryTool : public LoggingTool {
public:
    using LoggingTool::LoggingTool;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override {
        LoggingTool::Vek(top, bottom);
        throw std::bad_alloc();
    }
};

TEST_F(DefaultJobTest, AToolOutOfMemoryMeasuresNothingAndTheFrameGoesOn) {
    auto failing = std::make_shared<OutOfMemoryTool>(log_);
    failing->InitTool();
    failing->CacheParamers();
    ASSERT_TRUE(job_->AppendTool(failing));
    failing->UpdateParams();
    failing->OutputValue()->SetValid(0);
    const auto after = AddTool();
    Rewire();
    log_->clear();
    EXPECT_NO_THROW(job_->Vek(tools::Tool::MeshGroup(), tools::Tool::MeshGroup()));
    EXPECT_EQ(*log_, (std::vector<std::string>{failing->GetRunTimeGuid(), after->GetRunTimeGuid()}));
    EXPECT_NE(failing->OutputValue()->GetValid(), 0);
    EXPECT_EQ(failing->GetResult(), DefaultJob::kPointCloudRunFailed);
    EXPECT_EQ(after->GetResult(), 0);
}

TEST_F(DefaultJobTest, ConfluenceSharesOnlyEnabledToolsTaggedValues) {
    const auto shared = AddTool();
    shared->OutputValue()->SetTag(kXTag);
    const auto untagged = AddTool();
    const auto off = AddTool();
    off->OutputValue()->SetTag(kXTag);
    off->SetState(0);
    Rewire();
    const auto& values = tools::ToolParameterShareManager::Instance().GetSharedParameters();
    EXPECT_EQ(values.size(), 1U);
    EXPECT_EQ(values.count(shared->OutputValue()->GetRunTimeGuid()), 1U);
    EXPECT_EQ(untagged->OfferedAnchorCount(), 1U) << "the one shared value is offered";
}

TEST_F(DefaultJobTest, FactoryAndJobList) {
    auto& factory = JobFactory::Instance();
    const auto made = factory.CreateJobFromType(Job::JobType::DefaultJob);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName(), "New job");
    EXPECT_EQ(made->GetShowNameIdentify(), "New job");
    EXPECT_NE(made->GetGuid(), job_->GetGuid());
    EXPECT_EQ(factory.CreateJobFromType(static_cast<Job::JobType>(2)), nullptr);

    Json::Value stored;
    ASSERT_TRUE(made->ConvertToJsonValue(stored));
    stored["type"] = 257;
    const auto read = factory.CreateJobFromJson(stored);
    ASSERT_NE(read, nullptr) << "the low byte names the kind; a job without tools still counts";
    EXPECT_EQ(read->GetGuid(), made->GetGuid());
    stored["type"] = "1";
    EXPECT_EQ(factory.CreateJobFromJson(stored), nullptr);

    JobList list;
    ASSERT_TRUE(JobManager::Instance().AppendJob(made).first);
    ASSERT_TRUE(list.FlushJobList());
    Json::Value written;
    ASSERT_TRUE(list.ConvertToJsonValue(written));
    ASSERT_EQ(written["job_list"].size(), 2U);
    for (const auto& info : written["job_list"]) {
        EXPECT_EQ(info["name"].asString(), "New job");
        EXPECT_TRUE(info["enable"].asBool());
        EXPECT_EQ(info["index"].asUInt(), info["guid"] == job_->GetGuid() ? 0U : 1U);
    }
    JobManager::Instance().ClearAllJob();
    ASSERT_TRUE(list.FlushJobList());
    Json::Value none;
    ASSERT_TRUE(list.ConvertToJsonValue(none));
    EXPECT_TRUE(none.isMember("job_list"));
    EXPECT_TRUE(none["job_list"].isNull());
}

}  // namespace
}  // namespace Quorvane::job
