// Announcements through the parser, the segment checks against plain mask
// arithmetic, and the discovery thread on loopback.

#include "dialogs/startup/SensorAnnouncementParser.h"
#include "common/desktop/SettingManager.h"
#include "common/desktop/TextUtility.h"
#include "common/desktop/testing/GuiTesting.h"
#include "common/utility/JsonText.h"
#include "dialogs/startup/NetworkSegment.h"
#include "dialogs/startup/UdpBroadCastThread.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <json/value.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QObject>
#include <QTest>

#include <functional>
#include <random>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;

// Filled by position: version, date, full version, compatible version. The tests rely on the third
// being the first, the sdk number 41915 and the date joined by dots, so that the default
// announcement matches the desktop exactly.
DesktopVersions Desktop() {
    return {"2.6.0.1", "20250827", "2.6.0.1.41915.20250827", "0.9.0.1.10001"};
}

// An announcement the parser accepts as it stands. Each table case changes it in one respect, so a
// refusal can be put down to that change. The keys left out here, such as assist_sensor,
// master_sensor and is_accele_joined, are optional for a main sensor.
Json::Value MainAnnouncement() {
    Json::Value v;
    v["identify"] = identify::kMainSensor;
    v["version"] = "2.6.0.1";
    v["version_date"] = "20250827";
    v["hardware_sdk_version"] = "41915";
    v["host_ip_address"] = "192.168.1.10";
    v["host_mask_address"] = "255.255.255.0";
    v["group_id"] = "G1";
    v["device_id"] = "D1";
    v["device_ser_num"] = "QV100-0042";
    v["host_name"] = "head";
    v["is_connected"] = false;
    v["job_sync_finish"] = true;
    v["is_upgrading"] = false;
    // Has to be true: the parser refuses the datagram when it is false, which both the table and
    // the loopback test use as a well-formed but unwanted announcement.
    v["async_exposure"] = true;
    // The three index values differ from each other, so a parser that mixed up row, column and
    // master would show in the column check, which expects 2.
    v["main_index_row"] = 1;
    v["main_index_column"] = 2;
    v["main_id_master"] = 3;
    return v;
}

// One entry for the assist_sensor array. With complete set to false it lacks connected_state, the
// key whose absence makes the parser stop reading the list.
Json::Value Assist(const char* id, bool complete = true) {
    Json::Value e;
    e["device_id"] = id;
    e["host_ip_address"] = "192.168.1.11";
    e["device_ser_num"] = "QV100-7";
    e["is_enable"] = true;
    e["index_row"] = 0;
    e["index_column"] = 1;
    e["id_master"] = 0;
    if (complete) {
        e["connected_state"] = true;
    }
    return e;
}

// Sends the value through its JSON text, so the parser sees bytes as from a socket. The default
// auto-connect address "none" equals no address of the default announcement; a case that wants a
// match sets host_ip_address to "none".
std::optional<ParsedAnnouncement> ParseValue(const Json::Value& v,
                                             const QString& autoConnect = QString("none")) {
    const std::string text = utility::JsonToStdString(v);
    return ParseSensorAnnouncement(text.data(), text.size(), Desktop(), autoConnect);
}

// One row of the table: change edits a fresh announcement, accepted tells whether a result is
// expected, and check inspects that result. Refused cases carry a null check, since there is
// nothing to inspect.
struct Case {
    const char* name;
    std::function<void(Json::Value&)> change;
    bool accepted;
    std::function<void(const ParsedAnnouncement&)> check;
};

TEST(SensorAnnouncementTable, MainPathCases) {
    const std::vector<Case> cases{
        {"plain main sensor", [](Json::Value&) {}, true,
         [](const ParsedAnnouncement& p) {
             EXPECT_EQ(p.kind, MultipleSensor);
             EXPECT_TRUE(p.system.assists.empty());
             EXPECT_FALSE(p.system.main.has_assists);
             EXPECT_TRUE(p.system.master.device_id.isEmpty());
             // Without accelerator data the id is the text "None", not an empty string, both in
             // the system record and in the separate accelerator record.
             EXPECT_EQ(p.system.accelerator.device_id, "None");
             EXPECT_EQ(p.accelerator.device_id, "None");
             // The model is the serial up to its first dash: "QV100-0042" gives "QV100". A serial
             // without a dash is taken whole, and an empty one gives an empty model.
             EXPECT_EQ(p.system.main.model, "QV100");
             EXPECT_EQ(p.system.main.full_version, "2.6.0.1.41915.20250827");
             EXPECT_EQ(p.system.main.frontend_full_version, "2.6.0.1.41915.20250827");
             EXPECT_EQ(p.system.main.main_index_column, 2);
             EXPECT_TRUE(p.system.main.version_supported);
             EXPECT_FALSE(p.auto_connect);
         }},
        {"async_exposure false", [](Json::Value& v) { v["async_exposure"] = false; }, false, nullptr},
        {"no is_upgrading", [](Json::Value& v) { v.removeMember("is_upgrading"); }, false, nullptr},
        {"no host_name", [](Json::Value& v) { v.removeMember("host_name"); }, false, nullptr},
        {"no main_id_master", [](Json::Value& v) { v.removeMember("main_id_master"); }, false, nullptr},
        {"no hardware_sdk_version", [](Json::Value& v) { v.removeMember("hardware_sdk_version"); }, false,
         nullptr},
        {"unknown identify", [](Json::Value& v) { v["identify"] = "8cf9f080-3961-47ec-89e1-0d3aa9b8b67c"; },
         false, nullptr},
        {"joined, not the accelerator",
         [](Json::Value& v) {
             // Numbers stand in for booleans here, and 1 and 0 must be read as true and false.
             // Joined without being the accelerator turns the kind into JoinedToAccelerator and
             // fills the accelerator record from the announcer's own keys.
             v["is_accele_joined"] = 1;
             v["is_accelerator"] = 0;
             v["main_sensor_address"] = "10.0.0.1";
         },
         true,
         [](const ParsedAnnouncement& p) {
             EXPECT_EQ(p.kind, JoinedToAccelerator);
             EXPECT_EQ(p.accelerator.device_id, "D1");
             EXPECT_EQ(p.accelerator.host_ip_address, "192.168.1.10");
             EXPECT_EQ(p.accelerator.main_sensor_address, "10.0.0.1");
             EXPECT_EQ(p.accelerator.model, "QV100");
         }},
        {"joined accelerator (booleans as the backend sends them)",
         [](Json::Value& v) {
             v["is_accele_joined"] = true;
             v["is_accelerator"] = true;
         },
         true,
         [](const ParsedAnnouncement& p) {
             // A sensor that is itself the accelerator keeps the kind MultipleSensor, and its data
             // goes into the accelerator part of the system record instead.
             EXPECT_EQ(p.kind, MultipleSensor);
             EXPECT_TRUE(p.system.main.is_accelerator);
             EXPECT_EQ(p.system.accelerator.device_id, "D1");
         }},
        {"second assist incomplete",
         [](Json::Value& v) {
             // Appending to a key that does not exist yet makes it an array. A2 lacks
             // connected_state and ends the list there: A1 is kept, while A3 is dropped although
             // it is complete.
             v["assist_sensor"].append(Assist("A1"));
             v["assist_sensor"].append(Assist("A2", false));
             v["assist_sensor"].append(Assist("A3"));
         },
         true,
         [](const ParsedAnnouncement& p) {
             ASSERT_EQ(p.system.assists.size(), 1u);
             EXPECT_EQ(p.system.assists[0].id, "A1");
             EXPECT_EQ(p.system.assists[0].model, "QV100");
             EXPECT_TRUE(p.system.main.has_assists);
         }},
        {"assist without device_id",
         [](Json::Value& v) {
             // An absent device_id is tolerated and gives an entry with an empty id, unlike an
             // absent connected_state, which ends the list.
             Json::Value e = Assist("x");
             e.removeMember("device_id");
             v["assist_sensor"].append(e);
         },
         true, [](const ParsedAnnouncement& p) { EXPECT_TRUE(p.system.assists.at(0).id.isEmpty()); }},
        {"master without connected_state: no auto-connect",
         [](Json::Value& v) {
             // The address equals the auto-connect argument, so the flag would be true but for the
             // master entry. Without connected_state the master is left empty and the auto-connect
             // is held back; the next case adds the key and gets both.
             v["host_ip_address"] = "none";
             v["assist_sensor"] = Json::Value(Json::arrayValue);
             v["master_sensor"]["device_id"] = "M1";
         },
         true,
         [](const ParsedAnnouncement& p) {
             EXPECT_FALSE(p.auto_connect);
             EXPECT_TRUE(p.system.master.device_id.isEmpty());
         }},
        {"master with connected_state",
         [](Json::Value& v) {
             v["host_ip_address"] = "none";
             v["assist_sensor"] = Json::Value(Json::arrayValue);
             v["master_sensor"]["device_id"] = "M1";
             v["master_sensor"]["version"] = "1.2";
             v["master_sensor"]["hardware_sdk_version"] = "9";
             v["master_sensor"]["connected_state"] = true;
         },
         true,
         [](const ParsedAnnouncement& p) {
             EXPECT_TRUE(p.auto_connect);
             // The master's full version joins only version and hardware_sdk_version: "1.2" and
             // "9" give "1.2.9". The compatible version beside it comes from the desktop, not from
             // the datagram.
             EXPECT_EQ(p.system.master.full_version, "1.2.9");
             EXPECT_EQ(p.system.master.compat_version, "0.9.0.1.10001");
             EXPECT_TRUE(p.system.master.connected_state);
         }},
        {"auto-connect address, no assists", [](Json::Value& v) { v["host_ip_address"] = "none"; }, true,
         [](const ParsedAnnouncement& p) { EXPECT_TRUE(p.auto_connect); }},
        {"no version_date", [](Json::Value& v) { v.removeMember("version_date"); }, true,
         [](const ParsedAnnouncement& p) {
             // With no date the full version simply ends after the sdk number, without a trailing
             // dot. The version still counts as supported, since an empty date is not compared.
             EXPECT_EQ(p.system.main.full_version, "2.6.0.1.41915");
             EXPECT_TRUE(p.system.main.version_supported);
         }},
        {"serial without dash", [](Json::Value& v) { v["device_ser_num"] = "QV9"; }, true,
         [](const ParsedAnnouncement& p) { EXPECT_EQ(p.system.main.model, "QV9"); }},
        {"empty serial", [](Json::Value& v) { v["device_ser_num"] = ""; }, true,
         [](const ParsedAnnouncement& p) { EXPECT_TRUE(p.system.main.model.isEmpty()); }},
        {"numbers as header texts", [](Json::Value& v) { v["group_id"] = 17; }, true,
         [](const ParsedAnnouncement& p) { EXPECT_EQ(p.system.main.group_id, "17"); }},
        {"header text of object type",
         [](Json::Value& v) { v["device_id"] = Json::Value(Json::objectValue); }, false, nullptr},
        {"index of text type", [](Json::Value& v) { v["main_index_row"] = "1"; }, false, nullptr},
        {"index beyond 32 bits", [](Json::Value& v) { v["main_index_row"] = Json::Int64(1) << 40; }, false,
         nullptr},
        {"is_connected of array type",
         [](Json::Value& v) { v["is_connected"] = Json::Value(Json::arrayValue); }, false, nullptr},
        {"assist address of number type",
         [](Json::Value& v) {
             // A value of the wrong type refuses the whole datagram, while a missing
             // connected_state only cuts the list short. The two cases must stay distinct.
             Json::Value e = Assist("A1");
             e["host_ip_address"] = 5;
             v["assist_sensor"].append(e);
         },
         false, nullptr},
        {"emulator", [](Json::Value& v) { v["identify"] = identify::kEmulator; }, true,
         [](const ParsedAnnouncement& p) { EXPECT_TRUE(p.system.main.is_emulator); }},
        {"negative hardware_init", [](Json::Value& v) { v["hardware_init"] = -3; }, true,
         [](const ParsedAnnouncement& p) { EXPECT_EQ(p.system.main.hardware_init, -3); }},
    };
    // Each case starts from a new announcement, so no change leaks into the next one. A wrong
    // acceptance ends the test at the ASSERT, with the case named by the trace; a failed check
    // inside a case lets the loop go on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value v = MainAnnouncement();
        c.change(v);
        const auto parsed = ParseValue(v);
        ASSERT_EQ(parsed.has_value(), c.accepted);
        if (parsed && c.check) {
            c.check(*parsed);
        }
    }
}

TEST(SensorAnnouncementTable, VersionCheckComparesPartsThenDates) {
    struct V {
        const char* version;
        const char* date;
        bool supported;
    };
    for (const V& v :
         {V{"2.6.0.2", "20200101", false}, V{"2.6.0.1", "20250827", true}, V{"2.6.0.1", "20250826", true},
          V{"2.6.0.1", "20250828", false}, V{"2.6.0.1", "", true}, V{"", "", false},
          V{"2.6", "20250827", true}, V{"2.6", "20991231", false}, V{"2.5.9.9", "20991231", true},
          V{"2.6.0.1", "2025-08-27", false}}) {
        SCOPED_TRACE(std::string(v.version) + " " + v.date);
        EXPECT_EQ(IsAnnouncedVersionSupported("2.6.0.1", "20250827", v.version, v.date), v.supported);
        // The same pair goes through the parser as well. An unsupported version must still give a
        // record with version_supported false, because the page lists such a sensor and shows the
        // version notice.
        Json::Value a = MainAnnouncement();
        a["version"] = v.version;
        a["version_date"] = v.date;
        const auto parsed = ParseValue(a);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->system.main.version_supported, v.supported);
    }
}

// Assist sensors and independent masters reuse the main announcement with another identify, which
// shows which keys each kind reads and which it ignores.
TEST(SensorAnnouncementTable, OtherKinds) {
    Json::Value assist = MainAnnouncement();
    assist["identify"] = identify::kAssistSensor;
    assist["index_row"] = 4;
    const auto a = ParseValue(assist);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, AssistSensor);
    // For an assist sensor the id is the group_id, and device_id has a field of its own.
    EXPECT_EQ(a->assist.id, "G1");
    EXPECT_EQ(a->assist.device_id, "D1");
    EXPECT_EQ(a->assist.index_row, 4);
    // The main_index_column of 2 is present but not read for this kind; index_column is absent and
    // falls back to 0.
    EXPECT_EQ(a->assist.index_column, 0);
    EXPECT_EQ(a->assist.host_mask_address, "255.255.255.0");
    EXPECT_FALSE(a->assist.connected_state);
    EXPECT_EQ(a->accelerator.device_id, "None");

    Json::Value master = MainAnnouncement();
    master["identify"] = identify::kIndependentMaster;
    master["Independent"] = true;
    master["gateway"] = "192.168.1.1";
    master["version"] = "0.9.0.1";
    master["hardware_sdk_version"] = "10001";
    const auto m = ParseValue(master);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->kind, IndependentMaster);
    EXPECT_EQ(m->master.gateway, "192.168.1.1");
    // The mask stays empty although host_mask_address is in the datagram: a master's mask is not
    // taken from that key.
    EXPECT_TRUE(m->master.mask.isEmpty());
    EXPECT_EQ(m->master.full_version, "0.9.0.1.10001");
    EXPECT_EQ(m->master.full_version, m->master.compat_version);
    EXPECT_TRUE(m->master.version_supported);
    // Independent is a required key for this kind: removing it refuses the datagram instead of
    // reading it as false.
    master.removeMember("Independent");
    EXPECT_FALSE(ParseValue(master));
}

TEST(SensorAnnouncementTable, BytesThatAreNoAnnouncement) {
    // One byte beyond the limit of 2048 that the parser accepts. The other texts are empty, an
    // array, cut short, a bare number, and an object whose identify is a number.
    const std::string big(2049, ' ');
    for (const std::string& text : {std::string(), std::string("[]"), std::string("{"), std::string("17"),
                                    std::string("{\"identify\":1}"), big}) {
        EXPECT_FALSE(ParseSensorAnnouncement(text.data(), text.size(), Desktop(), QString()));
    }
}

// Plain mask arithmetic on the numbers inet_pton gives.
bool Reference(const char* a, const char* b, const char* mask) {
    // The words stay in network byte order. Masking and comparing work on each bit alone, so no
    // conversion is needed, and a text that is not a dotted address gives false.
    in_addr x{}, y{}, m{};
    if (inet_pton(AF_INET, a, &x) != 1 || inet_pton(AF_INET, b, &y) != 1 ||
        inet_pton(AF_INET, mask, &m) != 1) {
        return false;
    }
    return (x.s_addr & m.s_addr) == (y.s_addr & m.s_addr);
}

std::string Dotted(std::uint32_t hostOrder) {
    in_addr a{};
    a.s_addr = htonl(hostOrder);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof(text));
    return text;
}

TEST(NetworkSegmentChecks, AgreeWithMaskArithmetic) {
    // A fixed seed gives the same masks and addresses on each run, so a failure can be repeated.
    std::mt19937 random(89);
    std::vector<std::uint32_t> masks;
    // Prefix 24 gives ~0u << 8, which is 0xFFFFFF00. Prefix 0 is left out because shifting a
    // 32-bit value by 32 is undefined.
    for (int prefix = 1; prefix <= 31; ++prefix) {
        masks.push_back(~0u << (32 - prefix));
    }
    for (int i = 0; i < 40; ++i) {
        masks.push_back(random());
    }
    for (const std::uint32_t mask : masks) {
        const std::string maskText = Dotted(mask);
        // The inverted mask must be a run of ones from the lowest bit, which shares no bit with
        // itself plus one. For 0xFFFFFF00 that is 0xFF & 0x100 = 0. For 0xFF00FF00 it is
        // 0x00FF00FF & 0x00FF0100 = 0x00FF0000, so the mask has a hole. Mask 0 passes this test
        // too, hence the separate check for it below.
        const bool contiguous = (~mask & (~mask + 1)) == 0;
        EXPECT_EQ(
            utility::IsValidSubnetMask(QString::fromStdString(maskText)),
            contiguous && mask != 0 && (mask >> 24) != 0 &&
                [&] {
                    // At most one octet other than 0 and 255.
                    int partial = 0;
                    for (int s = 0; s < 32; s += 8) {
                        const std::uint32_t o = (mask >> s) & 0xFF;
                        partial += o != 0 && o != 0xFF;
                    }
                    return partial <= 1;
                }())
            << maskText;
        for (int i = 0; i < 30; ++i) {
            const std::uint32_t a = random();
            // Half of the pairs share the network part.
            const std::uint32_t b = i % 2 ? random() : (a & mask) | (random() & ~mask);
            const std::string at = Dotted(a), bt = Dotted(b);
            EXPECT_EQ(IsSameNetworkSegment(QString::fromStdString(at), QString::fromStdString(maskText),
                                           QString::fromStdString(bt), QString::fromStdString(maskText)),
                      bt == "127.0.0.1" || Reference(at.c_str(), bt.c_str(), maskText.c_str()))
                << at << " " << bt << " " << maskText;
            if (contiguous) {
                const std::uint32_t gateway = (a & mask) | 1;
                const std::uint32_t network = a & mask, broadcast = a | ~mask;
                EXPECT_EQ(utility::IsHostInSubnet(at, Dotted(gateway), maskText),
                          a > network && a < broadcast)
                    << at << " " << maskText;
            }
        }
    }
}

TEST(NetworkSegmentChecks, TextEdges) {
    struct E {
        const char* local;
        const char* localMask;
        const char* sensor;
        const char* sensorMask;
        bool same;
    };
    for (const E& e : {E{"192.168.1.5", "255.255.255.0", "*192.168.1.9", "255.255.255.0", true},
                       E{"192.168.1.5", "255.255.255.0", "192.168.10.5", "255.255.255.0", false},
                       E{"192.168.1.5", "255.255.255.0", "192.168.1.9", "255.255.255.000", false},
                       E{"10.0.0.1", "255.0.0.0", "127.0.0.1", "255.0.0.0", true},
                       E{"10.0.0.1", "255.0.0.0", "127.0.0.1", "255.255.255.0", false},
                       E{"127.0.0.1", "255.0.0.0", "127.0.0.1", "255.255.255.0", true},
                       E{"127.0.0.1", "255.0.0.0", "127.0.0.2", "255.255.255.0", false},
                       E{"192.168.1.5", "255.255.255.0", "192.168.1", "255.255.255.0", false},
                       E{"192.168.1.5", "255.255.255.0", "192.168.1.256", "255.255.255.0", false},
                       E{"192.168.1.5", "255.255.255.0", "192.168.1.x", "255.255.255.0", false},
                       E{"192.168.1.5", "255.255.255.0", "192.168.1.5.7", "255.255.255.0", false},
                       E{"", "255.255.255.0", "192.168.1.5", "255.255.255.0", false},
                       E{"192.168.1.5", "255.255.255.0", "192.168.1.5", "", false}}) {
        EXPECT_EQ(IsSameNetworkSegment(e.local, e.localMask, e.sensor, e.sensorMask), e.same)
            << e.local << " " << e.sensor << " " << e.sensorMask;
    }
}

// Keeps the settings module running around each test, because DesktopVersions::FromSettings throws
// when it is not started. A module left running by earlier code is reused, and one that was
// destroyed is started anew.
class DiscoveryThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!settings::SettingManager::IsStartedUp() || settings::SettingManager::IsDestroyed()) {
            settings::SettingManager::StartUp();
        }
    }
    void TearDown() override { settings::SettingManager::ShutDown(); }

    // Sends one datagram to loopback from a socket of its own. UDP gives no delivery report, so a
    // datagram that did not arrive shows up only as a timeout in the waiting test.
    static void Send(std::uint16_t port, const std::string& text) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        close(fd);
    }
};

TEST_F(DiscoveryThreadTest, DatagramsOnLoopbackGiveTheRecordSignals) {
    // The signals cross from the discovery thread to the test's thread through the event queue,
    // and Qt can queue only argument types it knows, so this comes before the connections.
    RegisterDiscoveryMetaTypes();
    // The address equals host_ip_address of the default announcement, which makes the accepted
    // datagram raise the auto-connect signal as well as the record.
    UdpBroadCastThread thread("192.168.1.10", nullptr, 46005);
    // Received on this (the GUI) thread, queued, in emission order.
    QObject receiver;
    std::vector<std::string> order;
    std::vector<MultipleSensorInfo> systems;
    QObject::connect(&thread, &UdpBroadCastThread::SigUdpBroastSensorInfo, &receiver,
                     [&](BroadSensorType type, const MultipleSensorInfo& system) {
                         EXPECT_EQ(type, MultipleSensor);
                         systems.push_back(system);
                         order.push_back("record");
                     });
    QObject::connect(&thread, &UdpBroadCastThread::SigAutoConnectSensor, &receiver, [&](const QString& ip) {
        EXPECT_EQ(ip, "192.168.1.10");
        order.push_back("auto");
    });
    thread.start();
    // A datagram sent before the socket is bound would be lost, so the sending waits for the bind.
    ASSERT_TRUE(testing::WaitFor([&] { return thread.IsBound(); }, 30s));
    // The two unusable datagrams go first. Had either raised a signal, order would hold more than
    // the two entries expected below.
    Send(46005, "not json");
    Json::Value bad = MainAnnouncement();
    bad["async_exposure"] = false;
    Send(46005, utility::JsonToStdString(bad));
    Send(46005, utility::JsonToStdString(MainAnnouncement()));
    ASSERT_TRUE(testing::WaitFor([&] { return !systems.empty(); }, 30s));
    // Leaves time for surplus signals to arrive before the exact comparison; stopping at the first
    // record would miss a late duplicate.
    QTest::qWait(200);
    // The address comes before its record. StartUp depends on this order: it keeps the address and
    // acts on it once the record that follows has been listed.
    EXPECT_EQ(order, (std::vector<std::string>{"auto", "record"}));
    EXPECT_EQ(systems.at(0).main.group_id, "G1");
    EXPECT_TRUE(thread.Stop());
}

TEST_F(DiscoveryThreadTest, ATakenPortIsReportedOncePerOutageAndInterruptionEndsTheThread) {
    RegisterDiscoveryMetaTypes();
    // The first thread holds the port, so the second cannot bind. The port differs from that of
    // the loopback test, so the two do not meet.
    UdpBroadCastThread holder(QString(), nullptr, 46006);
    holder.start();
    ASSERT_TRUE(testing::WaitFor([&] { return holder.IsBound(); }, 30s));
    UdpBroadCastThread thread(QString(), nullptr, 46006);
    QObject receiver;
    int inUse = 0;
    QObject::connect(&thread, &UdpBroadCastThread::SigPortIsInUse, &receiver, [&] { ++inUse; });
    thread.start();
    ASSERT_TRUE(testing::WaitFor([&] { return inUse >= 1; }, 30s));
    // Several retries pass; the outage is still one report.
    QTest::qWait(2500);
    EXPECT_EQ(inUse, 1);
    EXPECT_FALSE(thread.IsBound());
    // The second thread is still without its port and must end while it keeps retrying. The holder
    // is stopped afterwards, so the port stays taken throughout.
    EXPECT_TRUE(thread.Stop(std::chrono::milliseconds(30000)));
    EXPECT_TRUE(holder.Stop(std::chrono::milliseconds(30000)));
}

}  // namespace
}  // namespace Quorvane::ui
