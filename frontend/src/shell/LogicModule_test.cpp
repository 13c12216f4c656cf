// The logic module against a backend played by a transport node of this
// process, bound to its own address so that the two meet like two programs.
// Runs in a private network namespace.

#include "shell/LogicModule.h"

#include "Quorvane/transport/Node.h"
#include "Quorvane/transport/TestPeers.h"
#include "command/CommandTestSupport.h"
#include "command/PrimitiveObject.h"
#include "command/ProjectCommands.h"
#include "command/ToolResultCommands.h"
#include "common/desktop/testing/GuiTesting.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"
#include "common/utility/JsonText.h"
#include "shell/UICmdRouter.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <json/value.h>
#include <msgpack.hpp>

#include <unistd.h>

#include <QObject>
#include <QStringList>

#include <atomic>
#include <future>
#include <thread>

namespace Quorvane::logic {
namespace {

using namespace std::chrono_literals;
using command::VekCommand;
using namespace command::CommandObjectType;

// The process id keeps test programs that run at the same time apart: process 4242 gets
// "logic4242". FakeBackend and the default of Desc both call this, so the two ends of a test share
// one partition and can meet.
std::string OwnPartition() {
    return "logic" + std::to_string(::getpid());
}

// Writes the objects one after the other with no array around them, the layout PackPublication
// uses too. The integers 7 and 8 become just the two bytes 07 08.
std::string Pack(const std::vector<msgpack::object>& objects) {
    msgpack::sbuffer buffer;
    for (const auto& object : objects) {
        msgpack::pack(buffer, object);
    }
    // The size is passed because packed bytes may contain zeros, at which a plain C string would
    // end.
    return std::string(buffer.data(), buffer.size());
}

// Three values back to back: the GUID that selects the command class, the run-time GUID, then the
// payload. The order matters, since nothing in the bytes names the fields.
std::string PackPublication(const std::string& guid, const std::string& runTimeGuid, int data) {
    msgpack::sbuffer buffer;
    msgpack::pack(buffer, guid);
    msgpack::pack(buffer, runTimeGuid);
    msgpack::pack(buffer, data);
    return std::string(buffer.data(), buffer.size());
}

// The texts are pasted in without escaping, so neither may contain a quote or a backslash.
std::string JsonPublication(const std::string& guid, const std::string& runTimeGuid) {
    return R"({"guid":")" + guid + R"(","run_time_guid":")" + runTimeGuid + R"("})";
}

// The backend's side of the desktop link: its request service answers at once
// and then sends the result to the desktop's response service.
class FakeBackend {
public:
    // The default names are those a direct module uses when its device id equals its partition, as
    // the first case of the names test shows. A module with other ids needs its names passed in.
    explicit FakeBackend(
        const std::string& requestService = "/Quorvane/frontend/json_req_rep",
        const std::string& responseService = "/Quorvane/frontend/json_frontend_response_to_backend")
        : response_service_(responseService) {
        Transport::v1::NodeOptions options;
        options.SetPartition(OwnPartition());
        options.SetBindAddress("127.0.0.1");
        node_ = std::make_unique<Transport::v1::Node>(options);
        // The handler captures this, so it may run only while the object exists; resetting the
        // node withdraws the service.
        node_->Advertise(requestService, std::function<bool(const std::string&, std::string&)>(
                                             [this](const std::string& request, std::string& reply) {
                                                 return Answer(request, reply);
                                             }));
    }
    ~FakeBackend() {
        node_.reset();
        for (auto& sender : senders_) {
            sender.join();
        }
    }

    // Kept out of the constructor so that a test can offer the request service alone. It has to
    // run before PublishUntil, which sends through the two publishers made here.
    void AdvertiseTopics() {
        json_ = node_->Advertise("/Quorvane/frontend/json");
        pack_ = node_->Advertise("/Quorvane/frontend/msg_pack");
    }
    // Publishes until the condition holds (subscriptions take a moment to meet).
    bool PublishUntil(bool json, const std::string& bytes, const std::function<bool()>& condition) {
        // Sends the same bytes again at each check, so one call can deliver several copies. Tests
        // that use it must not expect exactly one command.
        return testing::WaitFor(
            [&] {
                (json ? json_ : pack_).PublishRaw(bytes, Transport::v1::kGenericMessageType);
                return condition();
            },
            20s);
    }
    // Takes the services and topics away at once, as if the backend program had ended. Nothing can
    // be published through this object afterwards.
    void Vanish() { node_.reset(); }
    // The result text sent for a request; by default one with an empty project.
    void SetResult(std::function<std::string(const Json::Value& request)> result) {
        // Answer reads the function under the same mutex, so it can be replaced while requests
        // come in.
        std::lock_guard<std::mutex> lock(mutex_);
        result_ = std::move(result);
    }
    std::vector<Json::Value> Requests() {
        // Returns a copy made under the lock, so the caller can look through it while further
        // requests are recorded.
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    // Plays both halves of the backend's part: the reply filled in here is the status, and a
    // thread started here sends the result later. Both carry the request's two GUIDs, and the
    // run-time GUID is what ties them to the waiting command.
    bool Answer(const std::string& request, std::string& reply) {
        Json::Value value;
        utility::ParseJsonText(request, value);
        {
            // The inner block ends this lock before the function locks the same mutex again below;
            // a std::mutex must not be locked twice by one thread.
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(value);
        }
        Json::Value status;
        status["guid"] = value["guid"];
        status["run_time_guid"] = value["run_time_guid"];
        status["err_code"] = 0;
        status["err_msg"] = "SUCCESS";
        reply = utility::JsonToStdString(status);
        // Held to the end, covering result_ and senders_. A function given to SetResult therefore
        // runs under the lock and must not call SetResult or Requests, or it would wait for
        // itself.
        std::lock_guard<std::mutex> lock(mutex_);
        std::string text;
        if (result_) {
            text = result_(value);
        } else {
            Json::Value result;
            result["guid"] = value["guid"];
            result["run_time_guid"] = value["run_time_guid"];
            result["project_info"] = "{}";
            text = utility::JsonToStdString(result);
        }
        // The result goes out from a thread of its own because the status is delivered by
        // returning from this handler. The 50 ms pause lets the status arrive first, the order in
        // which the request test expects the steps.
        senders_.emplace_back([this, text = std::move(text)] {
            std::this_thread::sleep_for(50ms);
            Transport::v1::test::WaitForService(*node_, response_service_);
            // The desktop's reply to the result is ignored; tests judge arrival by the command's
            // steps.
            node_->Request<std::string, std::string>(response_service_, text,
                                                     [](const std::string&, bool) {});
        });
        return true;
    }

    std::string response_service_;
    std::unique_ptr<Transport::v1::Node> node_;
    Transport::v1::Node::Publisher json_;
    Transport::v1::Node::Publisher pack_;
    // Guards requests_, result_ and senders_, which the request handler and the test's thread both
    // use.
    std::mutex mutex_;
    std::vector<Json::Value> requests_;
    std::function<std::string(const Json::Value&)> result_;  // guarded by mutex_
    // One thread per answered request, kept so that the destructor can join them; destroying a
    // std::thread that is still joinable ends the program.
    std::vector<std::thread> senders_;
};

// Comparing deviceId with partition decides the naming: equal values are the "one id" case with
// plain service names, different ones the "two ids" case. With the default partition, passing
// OwnPartition() as device id gives the names FakeBackend offers by default.
std::shared_ptr<LogicSatrtUpDesc> Desc(const std::string& deviceId, bool master, bool accelerator = false,
                                       const std::string& partition = OwnPartition()) {
    auto desc = std::make_shared<LogicSatrtUpDesc>();
    desc->partition_id = partition;
    desc->device_id = deviceId;
    desc->is_master = master;
    desc->is_accelerator = accelerator;
    desc->sensor_address = "127.0.0.1";
    return desc;
}

// Runs the real module with its logic thread. The test's own thread stands in for the GUI thread
// and calls the router's ProcessCommands where a command has to finish.
class LogicModuleTest : public ::testing::Test {
protected:
    // The recorder is made after the hub it listens to and before a test starts the logic module,
    // so the first connection change cannot slip past it.
    void SetUp() override {
        testing::PublicationLog::Instance().Clear();
        command::CommandFactory::SetTestFamilies(testing::RegisterTestFamilies);
        scope_->Start<ui::UISignalsAndSlots>();
        recorder_ = std::make_unique<testing::HubRecorder>();
    }
    // Takes things down in reverse: first the recorder, then the modules, and only then the test
    // command classes that the modules may still use. The publication log is shared by the whole
    // process and would otherwise carry commands into the next test.
    void TearDown() override {
        recorder_.reset();
        scope_.reset();
        command::CommandFactory::SetTestFamilies(nullptr);
        testing::PublicationLog::Instance().Clear();
    }
    void StartLogic(const std::shared_ptr<LogicSatrtUpDesc>& desc) {
        // The router outlives the logic thread that hands it commands.
        scope_->Start<ui::UICmdRouter>();
        scope_->Start<LogicModule>(std::shared_ptr<StartUpDesc>(desc));
    }
    // True as soon as at least count changes were recorded. With a short limit it also serves to
    // show that nothing happened: a false result then means the whole time passed without a
    // change.
    bool WaitForChanges(std::size_t count, std::chrono::milliseconds limit = 20s) {
        return testing::WaitFor([&] { return recorder_->ConnectionChanges().size() >= count; }, limit);
    }

    // Held by pointer so that TearDown can end the modules at a chosen moment instead of at the
    // fixture's destruction.
    std::unique_ptr<testing::ModuleScope> scope_ = std::make_unique<testing::ModuleScope>();
    std::unique_ptr<testing::HubRecorder> recorder_;
};

// The names follow from the start-up description alone. In direct mode a second id goes into both
// service names but not into the topics; an accelerator keeps one request name for both, and with
// a single id it also serves the plain response name.
TEST(LogicModuleNames, ServicesAndTopicsByModeAndIds) {
    struct Case {
        const char* name;
        std::shared_ptr<LogicSatrtUpDesc> desc;
        std::string request;
        std::vector<std::string> responses;
        std::vector<std::string> topics;
    };
    const std::vector<Case> cases{
        {"direct, one id",
         Desc("S1", true, false, "S1"),
         "/Quorvane/frontend/json_req_rep",
         {"/Quorvane/frontend/json_frontend_response_to_backend"},
         {"/Quorvane/frontend/json", "/Quorvane/frontend/msg_pack"}},
        {"direct, two ids",
         Desc("S2", false, false, "G1"),
         "/Quorvane/frontend/S2/json_req_rep",
         {"/Quorvane/frontend/S2/json_frontend_response_to_backend"},
         {"/Quorvane/frontend/json", "/Quorvane/frontend/msg_pack"}},
        {"accelerator, one id",
         Desc("S1", true, true, "S1"),
         "/Quorvane/frontend/accelerator/json_req_rep",
         {"/Quorvane/frontend/accelerator/json_frontend_response_to_backend",
          "/Quorvane/frontend/json_frontend_response_to_backend"},
         {"/Quorvane/frontend/accelerator/json", "/Quorvane/frontend/accelerator/msg_pack",
          "/Quorvane/frontend/msg_pack"}},
        {"accelerator, two ids",
         Desc("S2", true, true, "G1"),
         "/Quorvane/frontend/accelerator/json_req_rep",
         {"/Quorvane/frontend/accelerator/json_frontend_response_to_backend"},
         {"/Quorvane/frontend/accelerator/json", "/Quorvane/frontend/accelerator/msg_pack",
          "/Quorvane/frontend/msg_pack"}},
    };
    for (const Case& c : cases) {
        // The module is built but not started, so no node or thread exists and the cases cannot
        // disturb one another.
        const LogicModule module(c.desc);
        EXPECT_EQ(module.RequestServiceName(), c.request) << c.name;
        EXPECT_EQ(module.ResponseServiceNames(), c.responses) << c.name;
        EXPECT_EQ(module.SubscribedTopics(), c.topics) << c.name;
    }
    // Without a description the module falls back to default values instead of failing.
    const LogicModule defaults;
    EXPECT_EQ(defaults.GetSensorAddress(), "");
    EXPECT_FALSE(defaults.IsAccelerator());
}

TEST_F(LogicModuleTest, AMainSensorIsConnectedWhileItsRequestServiceIsKnown) {
    auto backend = std::make_unique<FakeBackend>();
    // Device id and partition are equal, so the module looks for the plain request service. The
    // backend has not advertised its topics, which shows that a main sensor does not need them.
    StartLogic(Desc(OwnPartition(), true));
    ASSERT_TRUE(WaitForChanges(1));
    auto changes = recorder_->ConnectionChanges();
    // The order counts changes from 1, so the loss below is number 2 and the module's own change
    // count ends at 2.
    EXPECT_EQ(changes[0].order, 1u);
    EXPECT_EQ(changes[0].state, 1);
    EXPECT_EQ(changes[0].text, "Net state:\tconnected");
    backend->Vanish();
    ASSERT_TRUE(WaitForChanges(2));
    changes = recorder_->ConnectionChanges();
    EXPECT_EQ(changes[1].order, 2u);
    EXPECT_EQ(changes[1].state, 0);
    EXPECT_EQ(changes[1].text, "Net state:\tDisconnected");
    EXPECT_EQ(LogicModule::Instance().GetChangeCount(), 2u);
}

TEST_F(LogicModuleTest, AnotherSensorNeedsTheJsonTopicAsWell) {
    FakeBackend backend;
    StartLogic(Desc(OwnPartition(), false));
    // This check uses up its full two seconds on each passing run, because it waits for something
    // that must not happen.
    EXPECT_FALSE(WaitForChanges(1, 2s)) << "the request service alone is not enough";
    backend.AdvertiseTopics();
    ASSERT_TRUE(WaitForChanges(1));
    EXPECT_EQ(recorder_->ConnectionChanges()[0].state, 1);
}

// No backend exists in this test. For an accelerator whose device id differs from its partition
// the module reports connected all the same, so this state says nothing about a peer.
TEST_F(LogicModuleTest, AnAcceleratorWithTwoIdsIsConnectedAtTheFirstCheck) {
    StartLogic(Desc("other-device", false, true));
    ASSERT_TRUE(WaitForChanges(1));
    EXPECT_EQ(recorder_->ConnectionChanges()[0].state, 1);
    EXPECT_EQ(recorder_->ConnectionChanges()[0].order, 1u);
}

TEST_F(LogicModuleTest, ARequestIsAnsweredAndItsResultArrivesThroughTheResponseService) {
    FakeBackend backend;
    StartLogic(Desc(OwnPartition(), true));
    ASSERT_TRUE(WaitForChanges(1));
    auto command = std::make_shared<testing::TestRequestCommand>(testing::kProjectGetGuid);
    // The identity the whole exchange hangs on: the backend copies it into the status and the
    // result, and the module finds the waiting command by it.
    command->SetRunTimeGuid(utility::CreateGuidString());
    command::CommandManager::Instance().SendCommand(command, command::CommandManager::kLogicRoute);
    ASSERT_TRUE(testing::WaitFor(
        [&] {
            // Called inside the wait because the step to FINISHED is taken here, on the test's
            // thread; without it the command would stay at its last LOGIC_FINISH.
            ui::UICmdRouter::Instance().ProcessCommands();
            return command->GetLastStep() == FINISHED;
        },
        30s));
    // LOGIC_FINISH appears three times because the command passes through the logic thread three
    // times: when it is first sent, after the status reply and after the result.
    EXPECT_EQ(command->GetSteps(),
              (std::vector<CommandState>{CREATED, LOGIC_FINISH, NET_REQUEST, NET_STATUS_REPLY, LOGIC_FINISH,
                                         NET_RESULT_REPLY, LOGIC_FINISH, FINISHED}));
    EXPECT_EQ(command->project_info, "{}");
    const auto requests = backend.Requests();
    // Exactly one request: the command's later passes through the logic thread must not send it
    // again.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["guid"].asString(), testing::kProjectGetGuid);
    EXPECT_EQ(requests[0]["run_time_guid"].asString(), command->GetRunTimeGuid());
    EXPECT_EQ(requests[0]["name"].asString(), "TestRequestCmd");
    EXPECT_EQ(requests[0]["group"].asInt(), 2);
}

// The scene upload's answer carries the recorded frames and passes the
// common limit of an answer: up to its own limit it is read and exported;
// past that the export page learns why nothing comes, instead of waiting.
TEST_F(LogicModuleTest, ALongUploadAnswerIsReadAndOnePastItsLimitEndsTheExportWithTheReason) {
    std::atomic<std::size_t> frameBytes{0};  // outlives the backend that reads it
    FakeBackend backend;
    StartLogic(Desc(OwnPartition(), true));
    ASSERT_TRUE(WaitForChanges(1));
    // The run-time GUID is copied from the request, or the long answer would find no waiting
    // command. The frame length is read at each request, so the two uploads below share this
    // function.
    backend.SetResult([&frameBytes](const Json::Value& request) {
        // Written by hand: the writer would take long over these lengths.
        return R"({"all_data_file_info":"{\"Vek/Project.json\":\"{}\"}","guid":")" +
               request["guid"].asString() + R"(","run_time_guid":")" + request["run_time_guid"].asString() +
               R"(","scan_data_src_str":")" + std::string(frameBytes.load(), 'A') + R"("})";
    });
    QStringList scanData;
    QStringList failures;
    ui::UISignalsAndSlots& hub = ui::UISignalsAndSlots::Instance();
    // Declared after the two lists and so destroyed before them; its connections go with it, and
    // no signal can reach a lambda whose list is gone.
    QObject receiver;
    QObject::connect(&hub, &ui::UISignalsAndSlots::ExportScanDataInfo, &receiver,
                     [&](const QString& text) { scanData.append(text); });
    QObject::connect(&hub, &ui::UISignalsAndSlots::ExportUploadFailed, &receiver,
                     [&](const QString& text) { failures.append(text); });
    // Sends a fresh command with its own run-time GUID per call and returns whether it finished.
    // FINISHED is reached on failure too, so the callers look at the two lists to tell the
    // outcomes apart.
    const auto upload = [] {
        auto command = std::make_shared<command::ProjectDataUploadCmd>();
        command->SetRunTimeGuid(utility::CreateGuidString());
        command::CommandManager::Instance().SendCommand(command, command::CommandManager::kLogicRoute);
        return testing::WaitFor(
            [&] {
                ui::UICmdRouter::Instance().ProcessCommands();
                return command->GetLastStep() == FINISHED;
            },
            120s);
    };

    // 4 MiB above the common limit, so the answer gets through only by the upload's own, larger
    // limit.
    frameBytes = utility::kMaxJsonTextBytes + (std::size_t{4} << 20);
    ASSERT_TRUE(upload());
    ASSERT_EQ(scanData.size(), 1) << failures.join("; ").toStdString();
    EXPECT_EQ(static_cast<std::size_t>(scanData[0].size()), frameBytes.load());
    EXPECT_TRUE(failures.isEmpty()) << failures.join("; ").toStdString();

    // The frames alone fill the limit exactly; the GUIDs and field names around them push the
    // whole answer past it.
    frameBytes = command::ProjectDataUploadCmd::kMaxUploadAnswerBytes;
    ASSERT_TRUE(upload());
    // Still the one export from the first upload: the refused answer must not deliver partial
    // data.
    EXPECT_EQ(scanData.size(), 1);
    ASSERT_EQ(failures.size(), 1);
    // Both figures read 128 MiB because the answer exceeds the limit only by the short text around
    // the frames, which does not show in whole MiB.
    EXPECT_EQ(
        failures[0].toStdString(),
        "the sensor's data (128 MiB) pass the 128 MiB the desktop program reads in one answer; clear "
        "the recorded frames or record fewer, delete the jobs and files the scene does not need from the "
        "sensor and export again");
}

TEST_F(LogicModuleTest, PublicationsBecomeNewCommandsOfTheirGuid) {
    FakeBackend backend;
    backend.AdvertiseTopics();
    StartLogic(Desc(OwnPartition(), true));
    const std::string json = JsonPublication(testing::kTestPublicationGuid, "rtg-json");
    ASSERT_TRUE(backend.PublishUntil(true, json,
                                     [] { return !testing::PublicationLog::Instance().Commands().empty(); }));
    const std::string pack = PackPublication(testing::kTestPublicationGuid, "rtg-pack", 42);
    // Looks for the pack step instead of a non-empty log, since the log already holds commands
    // from the JSON topic.
    ASSERT_TRUE(backend.PublishUntil(false, pack, [] {
        for (const auto& command : testing::PublicationLog::Instance().Commands()) {
            if (command->HasStep(NET_SUB_PACK)) {
                return true;
            }
        }
        return false;
    }));
    std::shared_ptr<VekCommand> fromJson;
    std::shared_ptr<VekCommand> fromPack;
    // Repeated publishing may have left several commands of a kind; the last of each is taken, and
    // any would do because their bytes are the same.
    for (const auto& command : testing::PublicationLog::Instance().Commands()) {
        (command->HasStep(NET_SUB) ? fromJson : fromPack) = command;
    }
    ASSERT_TRUE(fromJson && fromPack);
    // The list ends at LOGIC_FINISH because the router has not been run yet; the wait at the end
    // does that and brings FINISHED.
    EXPECT_EQ(fromJson->GetSteps(), (std::vector<CommandState>{CREATED, NET_SUB, LOGIC_FINISH}));
    EXPECT_EQ(*fromJson->GetReplyText(), json);
    EXPECT_NE(fromJson->GetRunTimeGuid(), "rtg-json") << "a publication's command gets its own identity";
    EXPECT_EQ(fromPack->GetSteps(), (std::vector<CommandState>{CREATED, NET_SUB_PACK, LOGIC_FINISH}));
    EXPECT_EQ(*fromPack->GetReplyText(), pack);
    EXPECT_FALSE(fromPack->HasFinishCallback());
    ASSERT_TRUE(testing::WaitFor(
        [&] {
            ui::UICmdRouter::Instance().ProcessCommands();
            return fromPack->GetLastStep() == FINISHED;
        },
        20s));
}

// Frames run by hand on a module object that is not started: no thread, no
// node and no command queue.
class LogicFrameTest : public ::testing::Test {
protected:
    // The factory and the manager are started by hand, since no start-up of the logic module runs
    // in this fixture.
    void SetUp() override {
        testing::PublicationLog::Instance().Clear();
        command::CommandFactory::SetTestFamilies(testing::RegisterTestFamilies);
        scope_.Start<ui::UISignalsAndSlots>();
        scope_.Start<command::CommandFactory>();
        scope_.Start<command::CommandManager>();
        recorder_ = std::make_unique<testing::HubRecorder>();
    }
    void TearDown() override {
        command::CommandFactory::SetTestFamilies(nullptr);
        testing::PublicationLog::Instance().Clear();
    }

    // Declared first and so destroyed last: the module object and the recorder go before the
    // modules started here.
    testing::ModuleScope scope_;
    std::unique_ptr<testing::HubRecorder> recorder_;
    LogicModule module_{Desc(OwnPartition(), true)};
};

// Unknown GUIDs make no command, so a module without start-up shows the batches.
TEST_F(LogicFrameTest, FivePublicationsGoPerFrameAndABadOneIsCountedAlone) {
    // Six entries in all. The first frame takes a, the unreadable one, c, d and e, so a bad entry
    // uses up one of the five places; "next frame" is left for the second. Unknown GUIDs are not
    // counted as dropped, which leaves a count of 1.
    module_.EnqueuePublication(kJsonPublication, JsonPublication("UNKNOWN-GUID", "a"));
    module_.EnqueuePublication(kJsonPublication, "{not json");
    for (const char* runTimeGuid : {"c", "d", "e", "next frame"}) {
        module_.EnqueuePublication(kJsonPublication, JsonPublication("UNKNOWN-GUID", runTimeGuid));
    }
    module_.RunOneFrame();
    EXPECT_EQ(module_.GetQueuedPublications(), 1u) << "five entries per frame";
    module_.RunOneFrame();
    EXPECT_EQ(module_.GetQueuedPublications(), 0u);
    EXPECT_EQ(module_.GetDroppedEntries(), 1u);
}

TEST_F(LogicFrameTest, WithoutStartUpThereIsNoCommandQueue) {
    EXPECT_FALSE(module_.PushCommand(std::make_shared<testing::TestRequestCommand>("G", NET_READ)));
    EXPECT_EQ(module_.GetQueuedCommands(), 0u);
    // This GUID has a registered class, so the entry gets as far as needing the command queue and
    // is counted, unlike one with an unknown GUID.
    module_.EnqueuePublication(kJsonPublication, JsonPublication(testing::kTestPublicationGuid, "a"));
    module_.RunOneFrame();
    module_.RunOneFrame();
    EXPECT_TRUE(testing::PublicationLog::Instance().Commands().empty());
    EXPECT_EQ(module_.GetDroppedEntries(), 1u) << "the publication's command had nowhere to go";
}

TEST_F(LogicFrameTest, SixRequestsAreKeptAndFiveGoPerFrame) {
    for (int i = 0; i < 6; ++i) {
        // True means queued, not sent: there is no node here, and the frames below still empty the
        // queue.
        EXPECT_TRUE(module_.SendRequestJson("r" + std::to_string(i), "{}"));
    }
    EXPECT_EQ(module_.GetQueuedRequests(), 6u);
    module_.RunOneFrame();
    EXPECT_EQ(module_.GetQueuedRequests(), 1u);
    module_.RunOneFrame();
    EXPECT_EQ(module_.GetQueuedRequests(), 0u);
}

TEST_F(LogicFrameTest, AFullPublicationQueueDropsTheOldestAndSaysSoOnceASecond) {
    // 5000 arrivals against room for 4096 mean at least 904 drops. The checks use bounds rather
    // than exact numbers, so the queue may discard more than one entry at a time.
    for (int i = 0; i < 5000; ++i) {
        module_.EnqueuePublication(kJsonPublication, JsonPublication("UNKNOWN-GUID", std::to_string(i)));
    }
    EXPECT_LE(module_.GetQueuedPublications(), LogicModule::kMaxQueuedPublications);
    EXPECT_GE(module_.GetDroppedPublications(), 5000u - LogicModule::kMaxQueuedPublications);
    // Longer than the one second between reports, so the first frame afterwards may report. The
    // second follows at once and must stay silent, hence a single message.
    std::this_thread::sleep_for(1100ms);
    module_.RunOneFrame();
    module_.RunOneFrame();
    const auto messages = recorder_->Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("arrivals dropped on a full queue")) << messages[0].toStdString();
}

TEST_F(LogicModuleTest, ABadEntryAmongPublicationsTakesNoOtherAlong) {
    StartLogic(Desc(OwnPartition(), true));
    auto& module = LogicModule::Instance();
    // Entries go straight into the queue, as the node's handlers would put them, so no backend is
    // needed. Five of the six are usable, and both kinds share the queue.
    module.EnqueuePublication(kJsonPublication, JsonPublication(testing::kTestPublicationGuid, "a"));
    module.EnqueuePublication(kJsonPublication, "{not json");
    module.EnqueuePublication(kPackPublication, PackPublication(testing::kTestPublicationGuid, "c", 1));
    module.EnqueuePublication(kPackPublication, PackPublication(testing::kTestPublicationGuid, "d", 2));
    module.EnqueuePublication(kJsonPublication, JsonPublication(testing::kTestPublicationGuid, "e"));
    module.EnqueuePublication(kJsonPublication, JsonPublication(testing::kTestPublicationGuid, "next frame"));
    ASSERT_TRUE(
        testing::WaitFor([] { return testing::PublicationLog::Instance().Commands().size() >= 5; }, 20s));
    EXPECT_EQ(testing::PublicationLog::Instance().Commands().size(), 5u);
    EXPECT_EQ(module.GetDroppedEntries(), 1u);
}

TEST_F(LogicModuleTest, UnusablePacksAreDroppedWithoutEndingTheFrame) {
    StartLogic(Desc(OwnPartition(), true));
    auto& module = LogicModule::Instance();
    // The first entry has integers where the GUID text belongs. Each entry must count as one drop,
    // because the final check compares the counter with the size of this list.
    const std::vector<std::string> bad{
        Pack({msgpack::object(5), msgpack::object(6)}),
        std::string("\xd9\x24") + "truncated",
        std::string("\xdb\xff\xff\xff\xff", 5),
        std::string("\xdd\xff\xff\xff\xff", 5),
        PackPublication(testing::kTestPublicationGuid, "", 1),
        std::string(),
    };
    for (const std::string& bytes : bad) {
        module.EnqueuePublication(kPackPublication, bytes);
    }
    // A GUID without a class in this build is dropped without counting as unusable.
    module.EnqueuePublication(kJsonPublication, JsonPublication("UNKNOWN-GUID", "x"));
    // Handled after all the others: its command shows they are done.
    module.EnqueuePublication(kPackPublication, PackPublication(testing::kTestPublicationGuid, "good", 1));
    ASSERT_TRUE(
        testing::WaitFor([] { return !testing::PublicationLog::Instance().Commands().empty(); }, 20s));
    EXPECT_EQ(testing::PublicationLog::Instance().Commands().size(), 1u);
    EXPECT_EQ(module.GetDroppedEntries(), bad.size());
}

// The failing command is queued ahead of a good one, so the good one's LOGIC_FINISH proves that
// the thread went on after the exception.
TEST_F(LogicModuleTest, AThrowingLogicStepEndsOnlyItsCommand) {
    StartLogic(Desc(OwnPartition(), true));
    auto bad = std::make_shared<testing::TestRequestCommand>("G", NET_READ);
    bad->throw_in_logic = true;
    bad->SetRunTimeGuid("bad");
    auto good = std::make_shared<testing::TestRequestCommand>("G", NET_READ);
    good->SetRunTimeGuid("good");
    // The manager gets both commands before they are queued, so the lookup at the end can show
    // that the failed one is no longer kept.
    command::CommandManager::Instance().SendCommand(bad, 9);
    command::CommandManager::Instance().SendCommand(good, 9);
    ASSERT_TRUE(LogicModule::Instance().PushCommand(bad));
    ASSERT_TRUE(LogicModule::Instance().PushCommand(good));
    // The router is not run here, so the failed command reaches FINISHED without the GUI side's
    // help.
    ASSERT_TRUE(
        testing::WaitFor([&] { return bad->GetLastStep() == FINISHED && good->HasStep(LOGIC_FINISH); }, 20s));
    EXPECT_TRUE(bad->IsFailed());
    EXPECT_EQ(command::CommandManager::Instance().FindCommandByRunTimeGuid("bad"), nullptr);
}

TEST_F(LogicModuleTest, APackStartingWithAnIntegerLeavesTheLogicThreadRunning) {
    StartLogic(Desc(OwnPartition(), true));
    LogicModule::Instance().EnqueuePublication(kPackPublication,
                                               Pack({msgpack::object(7), msgpack::object(8)}));
    LogicModule::Instance().EnqueuePublication(kPackPublication,
                                               PackPublication(testing::kTestPublicationGuid, "after", 3));
    // The command of the second entry shows that the thread survived the first, and since entries
    // are handled in order, the drop count is settled by then.
    ASSERT_TRUE(
        testing::WaitFor([] { return !testing::PublicationLog::Instance().Commands().empty(); }, 20s));
    EXPECT_EQ(LogicModule::Instance().GetDroppedEntries(), 1u);
}

}  // namespace
}  // namespace Quorvane::logic

namespace Quorvane::logic {
namespace {

// A display batch as a tool publishes it: its text inside the message.
std::string DisplayBatchPublication(const std::string& runTimeGuid, const std::string& tool, int points,
                                    bool broken) {
    primitive::PrimitiveBatch batch(tool);
    auto cloud = batch.AddPrimitive<primitive::Points3DPrimitive>(primitive::Primitive::Points3D, 0);
    for (int i = 0; i < points; ++i) {
        // The points lie on a line along the first axis: index 3 gives (1.5, 1, -2).
        cloud->points.push_back({0.5F * static_cast<float>(i), 1.0F, -2.0F});
    }
    std::string text;
    // EXPECT rather than ASSERT, because the fatal form returns without a value and does not
    // compile in a function that returns a string.
    EXPECT_TRUE(batch.WriteJsonText(text));
    Json::Value message;
    message["guid"] = command::ToolRealTimePrimitive::kGuid;
    message["run_time_guid"] = runTimeGuid;
    // Only the inner text is cut in half. The message around it stays valid JSON, so the entry is
    // accepted and the failure comes later, when the batch itself is parsed.
    message["primitive_batch"] = broken ? text.substr(0, text.size() / 2) : text;
    message["tool_run_time_guid"] = tool;
    return utility::JsonToStdString(message);
}

// Display batches are parsed on the logic thread and reach the GUI thread's
// hub through the router in the order they arrived, a large one included;
// one that does not parse clears the tools' primitives in its place, as
// before, and drops nothing else.
TEST_F(LogicModuleTest, DisplayBatchesReachTheGuiThreadInArrivalOrder) {
    // Takes back the test classes set in SetUp before the logic module starts, so that the batches
    // become the program's own display commands.
    command::CommandFactory::SetTestFamilies(nullptr);
    StartLogic(Desc(OwnPartition(), true));
    std::vector<std::string> seen;
    std::vector<std::size_t> sizes;
    auto& hub = ui::UISignalsAndSlots::Instance();
    // The context object is the hub, which outlives this test's lists. The connections must
    // therefore be cut by hand before the function returns.
    const auto shown = QObject::connect(
        &hub, &ui::UISignalsAndSlots::UpdateToolPrimitivs, &hub,
        [&](const primitive::PrimitiveObject& object) {
            seen.push_back(object.id.toStdString());
            // A batch without a primitive under key 0, or with one of another type, gives a null
            // pointer here and is noted as size 0 instead of crashing the test.
            const auto* cloud =
                dynamic_cast<const primitive::Points3DPrimitive*>(object.primitives.value(0).get());
            sizes.push_back(cloud != nullptr ? cloud->points.size() : 0);
        });
    const auto cleared = QObject::connect(&hub, &ui::UISignalsAndSlots::ClearToolPrimitives, &hub,
                                          [&] { seen.emplace_back("cleared"); });
    auto& module = LogicModule::Instance();
    // The large batch comes first on purpose: if order were not kept, the small ones would be
    // ready sooner and overtake it.
    module.EnqueuePublication(kJsonPublication, DisplayBatchPublication("r1", "large", 20000, false));
    module.EnqueuePublication(kJsonPublication, DisplayBatchPublication("r2", "small", 3, false));
    module.EnqueuePublication(kJsonPublication, DisplayBatchPublication("r3", "broken", 3, true));
    module.EnqueuePublication(kJsonPublication, DisplayBatchPublication("r4", "last", 1, false));
    // EXPECT and not ASSERT, so that a timeout still reaches the two disconnects below.
    EXPECT_TRUE(testing::WaitFor(
        [&] {
            ui::UICmdRouter::Instance().ProcessCommands();
            return seen.size() >= 4;
        },
        30s));
    QObject::disconnect(shown);
    QObject::disconnect(cleared);
    EXPECT_EQ(seen, (std::vector<std::string>{"large", "small", "cleared", "last"}));
    // Three sizes for four events, because the clearing in third place adds to seen alone.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{20000, 3, 1}));
    // The broken batch does not count as dropped: its command was made and run, and clearing the
    // primitives was its effect.
    EXPECT_EQ(module.GetDroppedEntries(), 0u);
    EXPECT_EQ(module.GetDroppedPublications(), 0u);
}

}  // namespace
}  // namespace Quorvane::logic
