// The backend on the network, seen from outside: its UDP announcement and
// the immediate reply of its desktop command service. Runs in a private
// network namespace.

#include "Quorvane/system/UpgradeClientTestSupport.h"
#include "Quorvane/transport/Node.h"
#include "Vek/DesktopTestSupport.h"
#include "common/runtime/IpAddress.h"
#include "common/runtime/UdpListen.h"
#include "common/testing/TestFolder.h"
#include "common/testing/VekTestProcess.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using namespace Quorvane::testing;

// The desktop side knows nothing in advance but the announcement port: the group id it hears there
// names the partition its node must join before a request can find the service. No response
// service is registered here, so only the immediate replies are judged.
TEST(VekNetwork, AnnouncesItselfAndAnswersDesktopRequestsAtOnce) {
    TestFolder root;
    PrepareMainSensorFolder(root.Path());
    VekProcess vek({"--root_dir", root.Path()}, root / "stdout.txt");

    // Generous because it covers the whole start-up of the process; a null result means no
    // announcement came, and the log is then the only clue.
    auto announcement = ReceiveAnnouncement(6005, std::chrono::seconds(30));
    ASSERT_NE(announcement, nullptr) << ReadAll(root / "stdout.txt");
    // A reference into the document held by the shared pointer, which therefore has to stay alive
    // and unchanged until the end of the test.
    const Json::Value& record = *announcement;
    EXPECT_EQ(record["identify"].asString(), "8CF9F080-3961-47EC-89E1-0D3AA9B8B67C");
    EXPECT_EQ(record["device_id"].asString(), "00000000");
    EXPECT_EQ(record["host_ip_address"].asString(), "127.0.0.1");
    EXPECT_FALSE(record["is_multi_system"].asBool());
    // Membership is asked because reading an absent key of a const value gives null, which
    // converts to an empty string: a missing entry and an empty one would look the same.
    EXPECT_FALSE(record.isMember("assist_sensor"));
    EXPECT_FALSE(record.isMember("master_sensor"));
    EXPECT_TRUE(record["async_exposure"].asBool());

    Transport::v1::NodeOptions options;
    ASSERT_TRUE(options.SetPartition(record["group_id"].asString()));
    Transport::v1::Node desktop(options);
    const std::string service = "/Quorvane/frontend/json_req_rep";

    // The exact comparison pins the compact form and the key order as well as the values. SUCCESS
    // here means only that the request was taken in; the outcome of its work goes separately to
    // the response service.
    const std::string good = Request(desktop, service,
                                     R"({"guid":"70189C4C-310C-4336-B97A-84F860D2CEA1","run_time_guid":"r-1"})");
    EXPECT_EQ(good, R"({"err_code":0,"err_msg":"SUCCESS","guid":"70189C4C-310C-4336-B97A-84F860D2CEA1",)"
                    R"("run_time_guid":"r-1"})");

    struct Case {
        const char* request;
        int code;
    };
    // Code 1 stands for text that gives no JSON object: the first does not parse, and the third
    // parses but is an array. Code 2 is for an object that lacks its guid.
    for (const Case c : {Case{"not json", 1}, Case{R"({"run_time_guid":"r-2"})", 2}, Case{"[1,2]", 1}}) {
        // The error reply must itself be valid JSON, so a desktop program can read a refusal the
        // same way as a success.
        auto [ok, reply] = Quorvane::utility::StdStringToJson(Request(desktop, service, c.request));
        ASSERT_TRUE(ok) << c.request;
        EXPECT_EQ((*reply)["err_code"].asInt(), c.code) << c.request;
        EXPECT_FALSE((*reply)["err_msg"].asString().empty());
        EXPECT_NE((*reply)["err_msg"].asString(), "SUCCESS");
    }
    // Nested far deeper than the JSON reader allows: still an error reply.
    const std::string deep = R"({"guid":"70189C4C-310C-4336-B97A-84F860D2CEA1","x":)" + std::string(20000, '[') +
                             std::string(20000, ']') + "}";
    // The guid is one accepted above, so the nesting is the one reason left to refuse the request.
    // It counts as unreadable text, hence code 1 and not 2.
    auto [deepOk, deepReply] = Quorvane::utility::StdStringToJson(Request(desktop, service, deep));
    ASSERT_TRUE(deepOk);
    EXPECT_EQ((*deepReply)["err_code"].asInt(), 1);
    EXPECT_TRUE(vek.Running()) << "malformed requests leave the backend running";
}

// At run time a request that no control of this build serves is answered
// with an error on the desktop program's response service, not left silent.
// Starts the program on a stand-alone main sensor, waits until it reports its
// job in every module, sends one desktop request and gives back the answer the
// backend sent to the desktop program.
class RunTimeDesktop {
public:
    // PreparedRoot runs inside the initializer list, so the folder is filled before the process is
    // launched on it.
    RunTimeDesktop() : vek_({"--root_dir", PreparedRoot()}, root_ / "stdout.txt") {}

    // Empty when the backend did not reach run time or did not answer.
    std::optional<Json::Value> Ask(const std::string& request) {
        // Overwritten on every round, also with null when a receive times out, so after the loop
        // it holds the last result and not the best one.
        std::shared_ptr<Json::Value> announcement;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The deadline is checked only between receives. One begun at 59 s may still wait its full
        // 10 s, so the loop can last about 70 s.
        while (std::chrono::steady_clock::now() < deadline) {
            announcement = ReceiveAnnouncement(6005, std::chrono::seconds(10));
            if (announcement && (*announcement)["job_sync_finish"].asBool()) break;
        }
        // Covers both ways out of the loop without success: nothing received in the last round, or
        // an announcement whose flag is still false. A missing flag also reads as false.
        if (!announcement || !(*announcement)["job_sync_finish"].asBool()) {
            ADD_FAILURE() << "no run time\n" << Log();
            return std::nullopt;
        }
        Transport::v1::NodeOptions options;
        // This return and the one after Advertise record no failure themselves; the caller has to
        // check the optional, as the tests do with ASSERT_TRUE.
        if (!options.SetPartition((*announcement)["group_id"].asString())) return std::nullopt;
        Transport::v1::Node desktop(options);
        // Shared with the callback by value: after a timeout this function returns while a late
        // answer may still arrive, and the promise and the flag must then still exist.
        auto answers = std::make_shared<std::promise<std::string>>();
        auto answered = std::make_shared<std::atomic<bool>>(false);
        // Registered before the request is sent, so that even a very quick answer finds the
        // service in place.
        if (!desktop.Advertise("/Quorvane/frontend/json_frontend_response_to_backend",
                               std::function<bool(const std::string&, std::string&)>(
                                   [answers, answered](const std::string& text, std::string& reply) {
                                       // Setting a promise twice throws, so only the first answer
                                       // is kept and later ones are just acknowledged. The answer
                                       // is not matched to the request here; the tests compare
                                       // run_time_guid themselves.
                                       if (!answered->exchange(true)) answers->set_value(text);
                                       reply = "Success";
                                       return true;
                                   }))) {
            return std::nullopt;
        }
        const std::string ack = Request(desktop, "/Quorvane/frontend/json_req_rep", request);
        EXPECT_NE(ack.find("SUCCESS"), std::string::npos) << ack;
        // Taking the future after the request loses nothing: an answer that has already come is
        // stored in the promise's shared state, and the wait returns at once.
        auto future = answers->get_future();
        if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << "no answer\n" << Log();
            return std::nullopt;
        }
        auto [ok, reply] = Quorvane::utility::StdStringToJson(future.get());
        if (!ok) return std::nullopt;
        return *reply;
    }
    bool Running() { return vek_.Running(); }
    std::string Log() { return ReadAll(root_ / "stdout.txt"); }

private:
    std::string PreparedRoot() {
        PrepareMainSensorFolder(root_.Path());
        return root_.Path();
    }

    // Must stay declared before the process: members are built in this order and destroyed in
    // reverse, so the folder exists when the process starts and outlasts it at the end.
    TestFolder root_;
    VekProcess vek_;
};

TEST(VekNetwork, ARequestWithoutAControlIsAnsweredWithAnErrorAtRunTime) {
    RunTimeDesktop desktop;
    // The same guid that the immediate reply accepts, without a group or name. Ask therefore
    // expects SUCCESS first, and the error shows only in the later answer.
    const auto reply = desktop.Ask(R"({"guid":"70189C4C-310C-4336-B97A-84F860D2CEA1","run_time_guid":"r-9"})");
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["run_time_guid"].asString(), "r-9");
    EXPECT_NE((*reply)["error"]["error_code"].asInt(), 0);
    EXPECT_FALSE((*reply)["error"]["error_msg"].asString().empty());
    EXPECT_TRUE(desktop.Running());
}

// The program's own controls are known at run time, and the job commands
// reach the project: a new job is made and answered without an error.
TEST(VekNetwork, AJobCreationRequestIsCarriedOutAtRunTime) {
    RunTimeDesktop desktop;
    const auto reply =
        desktop.Ask(R"({"guid":"3CF8395E-4AB1-4F94-9BE0-751A82AE61E1","group":30,"name":"JobManageCmd",)"
                    R"("description":"JobManageCmd","run_time_guid":"r-10","job_type":0,"job_info":"Line A",)"
                    R"("import_name":""})");
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["run_time_guid"].asString(), "r-10");
    // The answer's error code is the proof of success here; the immediate SUCCESS that Ask checks
    // would be the same for a request that fails later.
    EXPECT_EQ((*reply)["error"]["error_code"].asInt(), 0)
        << (*reply)["error"]["error_msg"].asString() << "\n" << desktop.Log();
    EXPECT_TRUE(desktop.Running());
}

// The scan settings' controls run in the program's modules: a change to video
// mode and uniform spacing switched off are carried out and answered with
// their models.
TEST(VekNetwork, ScanModeAndUniformSpacingRequestsAreCarriedOutAtRunTime) {
    RunTimeDesktop desktop;
    struct Case {
        const char* request;
        const char* reply_key;
    };
    // The first request carries its model as JSON text inside a JSON string, hence the escaped
    // quotes; its value 0 is the lower end of the range 0 to 2. The reply key names a member
    // expected in that control's answer, which tells the two answers apart although both use
    // r-scan.
    const Case cases[] = {
        {R"({"guid":"3A88AEAC-1308-4C4B-8E8E-8BD25CA337E7","group":12,"name":"ScanModelCmd",)"
         R"("description":"ScanModelCmd","run_time_guid":"r-scan",)"
         R"("scan_model_str":"{\"guid\":\"3576AAC7-1247-4BA6-A038-A80EBCE98714\",\"value\":{\"name\":)"
         R"(\"Scan Model\",\"run_time_guid\":\"\",\"value\":0,)"
         R"(\"range\":{\"use\":false,\"min\":0,\"max\":2,\"slider\":false}}}"})",
         "scan_model_str"},
        {R"({"guid":"80A48924-29CD-41D9-AD22-479E78280B33","group":16,"name":"ScanUniformCmd",)"
         R"("description":"ScanUniformCmd!","run_time_guid":"r-scan","uniform":false})",
         "show_setting_serialize_string"},
    };
    // Both requests go to the same running backend, so the second is carried out on the settings
    // the first one left. Each call of Ask has its own node and promise, so an answer to the first
    // cannot fill the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const auto reply = desktop.Ask(c.request);
        ASSERT_TRUE(reply);
        EXPECT_EQ((*reply)["run_time_guid"].asString(), "r-scan");
        EXPECT_EQ((*reply)["error"]["error_code"].asInt(), 0)
            << (*reply)["error"]["error_msg"].asString() << "\n" << desktop.Log();
        // The parameters come as serialized text inside the answer, so the check searches that
        // string instead of walking a tree.
        EXPECT_NE((*reply)["parameter_serialize_string"].asString().find("models"), std::string::npos)
            << Quorvane::utility::JsonToStdString(*reply);
        EXPECT_TRUE(reply->isMember(c.reply_key)) << Quorvane::utility::JsonToStdString(*reply);
    }
    EXPECT_TRUE(desktop.Running());
}

// The id is pasted in unescaped, so it must not contain quotes or backslashes. It is also the key
// under which the tests wait for the answer.
std::string RebootRequest(const std::string& runTimeGuid) {
    return R"({"guid":"7D4B8F02-6C7D-4C8E-A3AF-FFBD4B5A39EE","group":1,"name":"RebootCmd",)"
           R"("description":"RebootCmd","run_time_guid":")" +
           runTimeGuid + R"("})";
}

// Only the desktop program the backend is connected with restarts it: another
// program's reboot request is answered with an error and restarts nothing;
// the connected program's is answered and the restart is ordered (off the
// sensor the system command is only logged, never run).
TEST(VekNetwork, OnlyTheConnectedDesktopProgramRestartsTheSensor) {
    // Set up by hand instead of with RunTimeDesktop, because two nodes must stay alive side by
    // side on one backend.
    TestFolder root;
    PrepareMainSensorFolder(root.Path());
    VekProcess vek({"--root_dir", root.Path()}, root / "stdout.txt");
    std::shared_ptr<Json::Value> announcement;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        announcement = ReceiveAnnouncement(6005, std::chrono::seconds(10));
        if (announcement && (*announcement)["job_sync_finish"].asBool()) break;
    }
    ASSERT_TRUE(announcement && (*announcement)["job_sync_finish"].asBool()) << ReadAll(root / "stdout.txt");

    Transport::v1::NodeOptions options;
    ASSERT_TRUE(options.SetPartition((*announcement)["group_id"].asString()));
    DesktopAnswers answers;  // outlives the node that writes it
    Transport::v1::Node connected(options);
    ASSERT_TRUE(connected.Advertise("/Quorvane/frontend/json_frontend_response_to_backend",
                                    std::function<bool(const std::string&, std::string&)>(
                                        [&answers](const std::string& text, std::string& reply) {
                                            answers.Add(text);
                                            reply = "Success";
                                            return true;
                                        })));
    // Joins the same partition and can call the same service, but advertises no response service.
    // That is the one difference between the two programs in this test.
    Transport::v1::Node other(options);
    const std::string service = "/Quorvane/frontend/json_req_rep";
    // Reads the log anew on each call, since the running process keeps adding to it.
    const auto restartOrdered = [&root] {
        return ReadAll(root / "stdout.txt").find("system command \"reboot\"") != std::string::npos;
    };

    // Even a request that will be refused is acknowledged with SUCCESS. The refusal follows as an
    // answer with a nonzero error code, and it arrives at the connected node, where r-other
    // identifies it.
    EXPECT_NE(Request(other, service, RebootRequest("r-other")).find("SUCCESS"), std::string::npos);
    const auto refused = answers.Wait("r-other", std::chrono::seconds(60));
    ASSERT_TRUE(refused) << ReadAll(root / "stdout.txt");
    EXPECT_NE((*refused)["error"]["error_code"].asInt(), 0);
    std::this_thread::sleep_for(std::chrono::seconds(5));  // longer than the restart's delay
    // Has to come before the accepted request: the log keeps its lines, so once a restart was
    // ordered this check could no longer tell who caused it.
    EXPECT_FALSE(restartOrdered()) << ReadAll(root / "stdout.txt");

    EXPECT_NE(Request(connected, service, RebootRequest("r-connected")).find("SUCCESS"), std::string::npos);
    const auto accepted = answers.Wait("r-connected", std::chrono::seconds(60));
    ASSERT_TRUE(accepted) << ReadAll(root / "stdout.txt");
    EXPECT_EQ((*accepted)["error"]["error_code"].asInt(), 0) << (*accepted)["error"]["error_msg"].asString();
    // The order follows the answer after a delay, so the log is polled every 100 ms for up to 60
    // s, and the expectation below decides after the last look.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!restartOrdered() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(restartOrdered()) << ReadAll(root / "stdout.txt");
}

// The test below opens the server with action 1 and closes it with action 2. The action goes in as
// a bare number and the id as a quoted, unescaped string.
std::string UpgradeRequest(int action, const std::string& runTimeGuid) {
    return R"({"guid":"717A09BE-F503-4404-B99B-E58C79147277","group":1,"name":"UpgradeCmd",)"
           R"("description":"UpgradeCmd","is_master_need_upgrade":false,"action_type":)" +
           std::to_string(action) + R"(,"run_time_guid":")" + runTimeGuid + R"("})";
}

// A backend running from its first install folder opens its upgrade server
// at the connected desktop program's request, for that program's address
// only: a peer from another address is closed unread, the program's own
// connection is answered. Closing frees the port again.
TEST(VekNetwork, TheConnectedDesktopProgramsUpgradeRequestOpensTheServerForItsAddress) {
    TestFolder root;
    // The program gets the subfolder as its root, while its output goes to the folder above,
    // outside the installation it runs from.
    const std::string running = root / "app1";
    PrepareMainSensorFolder(running);
    VekProcess vek({"--root_dir", running}, root / "stdout.txt");
    std::shared_ptr<Json::Value> announcement;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        announcement = ReceiveAnnouncement(6005, std::chrono::seconds(10));
        if (announcement && (*announcement)["job_sync_finish"].asBool())
            break;
    }
    ASSERT_TRUE(announcement && (*announcement)["job_sync_finish"].asBool()) << ReadAll(root / "stdout.txt");

    Transport::v1::NodeOptions options;
    ASSERT_TRUE(options.SetPartition((*announcement)["group_id"].asString()));
    DesktopAnswers answers;  // outlives the node that writes it
    Transport::v1::Node desktop(options);
    ASSERT_TRUE(desktop.Advertise("/Quorvane/frontend/json_frontend_response_to_backend",
                                  std::function<bool(const std::string&, std::string&)>(
                                      [&answers](const std::string& text, std::string& reply) {
                                          answers.Add(text);
                                          reply = "Success";
                                          return true;
                                      })));
    const std::string service = "/Quorvane/frontend/json_req_rep";
    EXPECT_NE(Request(desktop, service, UpgradeRequest(1, "up-open")).find("SUCCESS"), std::string::npos);
    const auto opened = answers.Wait("up-open", std::chrono::seconds(60));
    ASSERT_TRUE(opened) << ReadAll(root / "stdout.txt");
    // The outcome of an upgrade request is read from vek_result. It is asserted because every
    // later step needs the port to be open.
    ASSERT_TRUE((*opened)["vek_result"].asBool()) << ReadAll(root / "stdout.txt");

    constexpr int kUpgradePort = 8989;
    {
        // Both addresses are loopback, so one machine can play two different peers. The inner
        // scope ends this connection before the permitted one is made.
        UpgradeTestClient stranger(kUpgradePort, "127.0.0.2");
        // Connecting succeeds even for the wrong peer, because the server refuses it only after
        // accepting; the refusal therefore has to be seen as a closed connection.
        ASSERT_TRUE(stranger.Connected());
        // The result is left unchecked because the server may already have closed the connection,
        // in which case a failed send is a proper outcome.
        stranger.Send(ClientMsgPacket(Quorvane::upgrade_core::ClientMsgType::StartSendData, 0));
        EXPECT_TRUE(stranger.ClosedByServer()) << ReadAll(root / "stdout.txt");
    }
    // A closed connection alone could have other causes; the log line ties it to the peer's
    // address.
    EXPECT_NE(ReadAll(root / "stdout.txt").find("refuses the connection from 127.0.0.2"), std::string::npos)
        << ReadAll(root / "stdout.txt");
    {
        UpgradeTestClient program(kUpgradePort, "127.0.0.1");
        ASSERT_TRUE(program.Connected());
        // The very packet the stranger sent, so the address is what makes the difference between
        // being closed and being answered.
        ASSERT_TRUE(program.Send(ClientMsgPacket(Quorvane::upgrade_core::ClientMsgType::StartSendData, 0)));
        const auto first = program.Read();
        ASSERT_TRUE(first) << ReadAll(root / "stdout.txt");
        EXPECT_EQ(first->message, Quorvane::upgrade_core::ServerMsg::FirstServerInfo);
        EXPECT_EQ(first->sensor_type, 1);
        // The same value the first test expects as device_id in the announcement.
        EXPECT_EQ(first->identifier, "00000000");
    }

    EXPECT_NE(Request(desktop, service, UpgradeRequest(2, "up-close")).find("SUCCESS"), std::string::npos);
    const auto closed = answers.Wait("up-close", std::chrono::seconds(60));
    ASSERT_TRUE(closed) << ReadAll(root / "stdout.txt");
    EXPECT_TRUE((*closed)["vek_result"].asBool());
    // Tried once without polling, so the server must have stopped listening by the time its answer
    // to the close request arrives.
    EXPECT_FALSE(UpgradeTestClient(kUpgradePort).Connected());
}

}  // namespace
