/*
 * Runs the settings manager against real files in a temporary working folder, and checks the
 * parameter models behind it and the network interface query with route-table fixtures. The
 * AppSettings fixture redirects the working folder, the interface name and the route table, which
 * are process-wide, and puts them back afterwards. A load changes only what the files give, so
 * tests that depend on defaults restart the manager between cases. Some tests call a parameter
 * model directly, because its return value tells more than the result of a whole load.
 */
#include "Quorvane/parameter/APPSettingManager.h"

#include "Quorvane/parameter/GlobalAppParameterManager.h"
#include "Quorvane/parameter/NetworkInterfaceQuery.h"
#include "Quorvane/parameter/ParameterTestSupport.h"
#include "Quorvane/parameter/StringTableManager.h"
#include "common/runtime/DevicePlatform.h"
#include "common/runtime/FileSystem.h"
#include "common/runtime/NetworkInterfaces.h"
#include "common/testing/LogLineCapture.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <filesystem>
#include <fstream>

namespace {

using Quorvane::APPSettingManager;
using Quorvane::GlobalAppParameterManager;
using Quorvane::platform::DevicePlatform;
using Quorvane::testing::FileSizeLimit;
using Quorvane::testing::ReadWholeFile;
using Quorvane::testing::TestFolder;
namespace filesystem = Quorvane::utility::filesystem;

// The id, the serial number and the point_space numbers differ from the manager's defaults, so a
// loaded field can be told from an untouched one.
const char* kDeviceInfo =
    R"({"device_id":"S100","device_ser_num":"K9000","device_type":"sensor","point_space":{"max":0.2,"min":0.01,"value":0.1}})";
// Holds just the two required keys, so the ports and limits have to show their defaults after a
// load.
const char* kAdditionalInfo = R"({"laser_power":40,"channel_type":2})";
// The addresses are hexadecimal with their bytes reversed: 0101A8C0 read from the right is C0 A8
// 01 01, or 192.168.1.1. The first row has no gateway, so the query has to pass over it to reach
// the second.
const char* kRouteTable =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "lo\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
    "lo\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0   \n";

// A data folder below a fresh working folder, the loopback interface and a
// route-table fixture in place of "eth0" and the kernel's table.
class AppSettings : public ::testing::Test {
protected:
    void SetUp() override {
        filesystem::SetWorkingDirectory(folder_.Path());
        ASSERT_TRUE(filesystem::MakeDirectoryHierarchy(folder_ / "Data/Vek"));
        Write("route", kRouteTable);
        DevicePlatform::SetNetworkInterfaceName("lo");
        DevicePlatform::SetRouteTablePath(folder_ / "route");
        APPSettingManager::StartUp();
    }
    void TearDown() override {
        APPSettingManager::ShutDown();
        // These settings outlive the fixture; without the reset a later test in the same process
        // would still ask for "lo" and read this test's route table.
        DevicePlatform::SetNetworkInterfaceName("eth0");
        DevicePlatform::SetRouteTablePath("/proc/net/route");
        filesystem::SetWorkingDirectory("");
    }
    void Write(const std::string& member, const std::string& content) {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the manager reads it.
        std::ofstream(folder_ / member) << content;
    }
    // Writes a complete set of files that loads with valid settings text. Tests then overwrite or
    // remove the one file they are about.
    void WriteAll(const std::string& settings) {
        Write("Data/Vek/DeviceInfo.json", kDeviceInfo);
        Write("Data/Vek/AdditionalInfo.json", kAdditionalInfo);
        Write("Data/Vek/description", "info=2.1.0;extra\n");
        Write("Data/Vek/Settings.json", settings);
    }
    // Wraps a layout in a list of one group, marked with the GUID by which the layout model is
    // found. The parsed result is dereferenced unchecked, so the text passed in has to be valid
    // JSON.
    static Json::Value SettingsWithLayout(const std::string& layoutJson) {
        auto parsed = *Quorvane::utility::StdStringToJson(layoutJson).second;
        Json::Value settings;
        Json::Value group;
        group["guid"] = Quorvane::GlobalAppParameterModelCommonGuid::layout_parameter_guid_;
        group["sensor_layout"] = parsed;
        settings["global_setting"]["list"].append(group);
        return settings;
    }
    static std::string Text(const Json::Value& value) { return Quorvane::utility::JsonToStdString(value); }
    APPSettingManager& Settings() { return APPSettingManager::Instance(); }

    TestFolder folder_;
};

// The files the run command copies into its data folder load back as the
// defaults, and saving them writes the shipped file again.
TEST_F(AppSettings, ShippedDefaultsLoadBackUnchanged) {
    // SetUp has already created Data/Vek, so the copy merges into an existing tree.
    std::filesystem::copy(
        QUORVANE_DEFAULT_DATA_DIR, folder_.Path(),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // Taken before anything is saved, because SaveAppSetting replaces this very file.
    const std::string shippedSettings = ReadWholeFile(folder_ / "Data/Vek/Settings.json");
    ASSERT_FALSE(shippedSettings.empty());

    auto& settings = Settings();
    EXPECT_TRUE(settings.LoadAppSetting());
    EXPECT_EQ(settings.device_id_, "00000000");
    // The shipped data folder runs on the simulated sensor head.
    EXPECT_EQ(settings.device_ser_num_, "Q2205-tx48-arm_rebuild-SIM0001");
    EXPECT_EQ(settings.device_type_, APPSettingManager::kSensor);
    EXPECT_FALSE(settings.is_accelerator_);
    EXPECT_EQ(settings.point_space_max_, 0.17);
    EXPECT_EQ(settings.point_space_min_, 0.05);
    EXPECT_EQ(settings.point_space_value_, 0.05);
    EXPECT_EQ(settings.laser_power_, 0);
    EXPECT_EQ(settings.channel_type_, 0);
    EXPECT_EQ(settings.point_cloud_buffer_max_bytes_, 640000000u);
    EXPECT_EQ(settings.point_cloud_max_allowed_row_num_, 60000u);
    EXPECT_EQ(settings.scan_data_upload_max_bytes_, APPSettingManager::kDefaultScanDataUploadMaxBytes);
    EXPECT_EQ(settings.protocol_ascii_server_port_, 2000u);
    EXPECT_EQ(settings.protocol_modbus_server_port_, 10051u);
    EXPECT_EQ(settings.sdk_notify_server_port_, 10063u);
    EXPECT_EQ(settings.sdk_data_server_port_, 10062u);
    EXPECT_EQ(settings.sdk_control_server_port_, 10061u);
    // A stand-alone main sensor.
    EXPECT_TRUE(settings.sensor_layout_.main_sensor);
    EXPECT_EQ(settings.sensor_layout_.main_sensor_id, "00000000");
    EXPECT_TRUE(settings.sensor_layout_.assist_sensors.empty());

    ASSERT_TRUE(settings.SaveAppSetting());
    // The comparison is byte for byte, so key order, tab indentation and number format must match
    // the shipped file, not just the values.
    EXPECT_EQ(ReadWholeFile(folder_ / "Data/Vek/Settings.json"), shippedSettings);

    // The fixture starts only the settings manager; the string table has its own lifetime and is
    // started and stopped here.
    Quorvane::localization::StringTableManager::StartUp();
    const std::string shippedLocalization = ReadWholeFile(folder_ / "Data/Localization/Localization.json");
    EXPECT_TRUE(Quorvane::localization::StringTableManager::Instance().ParseFromFile());
    ASSERT_TRUE(Quorvane::localization::StringTableManager::Instance().SaveToFile());
    EXPECT_EQ(ReadWholeFile(folder_ / "Data/Localization/Localization.json"), shippedLocalization);
    Quorvane::localization::StringTableManager::ShutDown();
}

TEST_F(AppSettings, LoadsEveryFileAndTheInterface) {
    // The main sensor's column 1 and master id 2 and the assist sensor's master id 3 are all
    // different, so a value that lands in the wrong field is noticed.
    WriteAll(Text(SettingsWithLayout(R"({"main_sensor":true,"main_sensor_id":"S100","row_index":0,
        "column_index":1,"master_id":2,"assist_sensor":[{"sensor_id":"S2","enable":true,"row_index":1,
        "column_index":0,"master_id":3}],"master_info":{"existed":true,"device_id":"M1"},
        "accelerator":{"is_accelerator_joined":true,"accelerator_ip":"10.0.0.2","sensor_ip":"10.0.0.3",
        "accelerator_data_port":["18991","18992"]}})")));
    auto& settings = Settings();
    ASSERT_TRUE(settings.LoadAppSetting());
    EXPECT_EQ(settings.device_id_, "S100");
    EXPECT_EQ(settings.device_ser_num_, "K9000");
    EXPECT_EQ(settings.point_space_value_, 0.1);
    EXPECT_EQ(settings.update_info_, "2.1.0");
    EXPECT_EQ(settings.laser_power_, 40);
    EXPECT_EQ(settings.channel_type_, 2);
    EXPECT_EQ(settings.sdk_control_server_port_, 10061u) << "absent ports keep their defaults";
    // Address and mask belong to the machine's real loopback interface, while the gateway comes
    // from the route fixture.
    EXPECT_EQ(settings.interface_address_, "127.0.0.1");
    EXPECT_EQ(settings.interface_mask_, "255.0.0.0");
    EXPECT_EQ(settings.interface_gateway_, "192.168.1.1");
    const auto& layout = settings.sensor_layout_;
    EXPECT_TRUE(layout.main_sensor);
    EXPECT_EQ(layout.main_sensor_column_index, 1u);
    EXPECT_EQ(layout.main_sensor_master_id, 2u);
    ASSERT_EQ(layout.assist_sensors.count("S2"), 1u);
    EXPECT_EQ(layout.assist_sensors.at("S2").master_id, 3u);
    // assist_sensors is a map sorted by id, so the order in the file is kept only in this separate
    // list.
    EXPECT_EQ(settings.assist_sensor_order_, std::vector<std::string>{"S2"});
    EXPECT_EQ(settings.master_sensor_id_, "M1");
    EXPECT_TRUE(layout.accelerator_joined);
    EXPECT_EQ(layout.accelerator_data_ports, (std::vector<std::string>{"18991", "18992"}));
}

// The upload's byte budget is taken as the file gives it; a budget that is no
// whole positive byte count, or one beyond the largest, is replaced by the
// default with a warning, and the rest of the file still counts.
TEST_F(AppSettings, UploadBudgetFromTheAdditionalInfo) {
    struct Case {
        const char* budget;  // JSON text; null: the key is absent
        std::uint64_t taken;
        bool warned;
    };
    const std::uint64_t fallback = APPSettingManager::kDefaultScanDataUploadMaxBytes;
    // 1073741824 is 1 << 30, the largest budget, and is kept; one byte more gives the default of
    // 40 << 20, or 41943040. 18446744073709551615 fits 64 unsigned bits, so it passes the type
    // test and is stopped by the range. The negative number, 1e300, 2.5, the text and null already
    // fail the type test.
    const Case cases[] = {
        {nullptr, fallback, false},
        {"1048576", 1048576, false},
        {"1", 1, false},
        {"1073741824", APPSettingManager::kLargestScanDataUploadMaxBytes, false},
        {"0", fallback, true},
        {"-5", fallback, true},
        {"1073741825", fallback, true},
        {"18446744073709551615", fallback, true},
        {"1e300", fallback, true},
        {"2.5", fallback, true},
        {"\"40 MiB\"", fallback, true},
        {"null", fallback, true},
    };
    for (const Case& c : cases) {
        const std::string budget =
            c.budget == nullptr ? "" : std::string(",\"scan_data_upload_max_bytes\":") + c.budget;
        WriteAll(Text(SettingsWithLayout("{}")));
        Write("Data/Vek/AdditionalInfo.json",
              R"({"laser_power":40,"channel_type":2,"sdk_data_server_port":7)" + budget + "}");
        // The restart brings back the default fields, so a budget left from the previous case
        // cannot pass for the fallback.
        APPSettingManager::ShutDown();
        APPSettingManager::StartUp();
        // Created anew for each case, so a warning from an earlier one is not counted.
        Quorvane::testing::SpdlogCapture log;
        EXPECT_TRUE(Settings().LoadAppSetting()) << budget;
        EXPECT_EQ(Settings().scan_data_upload_max_bytes_, c.taken) << budget;
        EXPECT_EQ(Settings().sdk_data_server_port_, 7u) << budget;
        EXPECT_EQ(
            log.Text().find("warning APPSettingManager: \"scan_data_upload_max_bytes\"") != std::string::npos,
            c.warned)
            << budget << log.Text();
    }
}

TEST_F(AppSettings, DeviceKinds) {
    struct Case {
        const char* deviceType;  // nullptr: no "device_type"
        std::uint8_t kind;
        bool accelerator;
    };
    // An unknown kind such as "robot" is no error: the load succeeds and the kind stays at the
    // default sensor. The expected numbers are written out, so a changed constant fails the test.
    const Case cases[] = {{nullptr, 0, false},
                          {"robot", 0, false},
                          {"sensor", 0, false},
                          {"accelerator", 1, true},
                          {"emulator", 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deviceType ? c.deviceType : "absent");
        auto json = *Quorvane::utility::StdStringToJson(kDeviceInfo).second;
        if (c.deviceType) {
            json["device_type"] = c.deviceType;
        } else {
            json.removeMember("device_type");
        }
        Write("Data/Vek/DeviceInfo.json", Text(json));
        // An absent or unknown kind leaves device_type_ alone, so the 0 expected for it has to
        // come from a fresh manager.
        APPSettingManager::ShutDown();
        APPSettingManager::StartUp();
        ASSERT_TRUE(Settings().LoadDeviceInfo());
        EXPECT_EQ(Settings().device_type_, c.kind);
        EXPECT_EQ(Settings().is_accelerator_, c.accelerator);
    }
}

// Missing, unreadable and malformed files end the load with false, never a
// crash; what was read before the fault stays.
TEST_F(AppSettings, BrokenFilesAreReportedNeverFatal) {
    struct Case {
        const char* name;
        const char* member;
        std::string content;  // empty: the file is removed
    };
    // The cases fail at different depths. A missing or cut-off file never yields a document, "[]"
    // parses but is no object, an absent required key is found by isMember, and a value of the
    // wrong type, such as {} for the id or -5 for a port, throws a JSON exception that the load
    // catches.
    const Case cases[] = {
        {"device info missing", "Data/Vek/DeviceInfo.json", ""},
        {"device info not JSON", "Data/Vek/DeviceInfo.json", "{\"device_id\":"},
        {"device info without point_space", "Data/Vek/DeviceInfo.json",
         R"({"device_id":"X","device_ser_num":"Y"})"},
        {"device id not text", "Data/Vek/DeviceInfo.json", R"({"device_id":{},"device_ser_num":"Y"})"},
        {"additional info missing", "Data/Vek/AdditionalInfo.json", ""},
        {"additional info without channel type", "Data/Vek/AdditionalInfo.json", R"({"laser_power":1})"},
        {"negative port", "Data/Vek/AdditionalInfo.json",
         R"({"laser_power":1,"channel_type":1,"sdk_data_server_port":-5})"},
        {"settings missing", "Data/Vek/Settings.json", ""},
        {"settings not JSON", "Data/Vek/Settings.json", "[1,"},
        {"settings an array", "Data/Vek/Settings.json", "[]"},
        {"negative row index", "Data/Vek/Settings.json", Text(SettingsWithLayout(R"({"row_index":-1})"))},
        {"row index text", "Data/Vek/Settings.json", Text(SettingsWithLayout(R"({"row_index":"one"})"))},
        {"group without guid", "Data/Vek/Settings.json",
         R"({"global_setting":{"list":[{"sensor_layout":{}}]}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a full valid set, so the one file changed below is the only cause
        // of the failure.
        WriteAll(Text(SettingsWithLayout("{}")));
        if (c.content.empty()) {
            filesystem::RemoveFile(folder_ / c.member);
        } else {
            Write(c.member, c.content);
        }
        APPSettingManager::ShutDown();
        APPSettingManager::StartUp();
        EXPECT_FALSE(Settings().LoadAppSetting());
        // 4294967295 is -1 wrapped to 32 bits; it would show up here if a negative row index were
        // stored instead of refused.
        EXPECT_NE(Settings().sensor_layout_.main_sensor_row_index, 4294967295u);
    }
    // Identity fields read before the missing "point_space" stay.
    EXPECT_FALSE(Settings().device_ser_num_.empty());
}

TEST_F(AppSettings, ChannelTypeKeepsItsLowByte) {
    // 300 is 256 + 44, so 44 is left in the low byte; -1 has all its bits set and gives 255.
    const std::pair<const char*, int> cases[] = {{"300", 44}, {"2", 2}, {"-1", 255}};
    for (const auto& [sent, kept] : cases) {
        WriteAll(Text(SettingsWithLayout("{}")));
        Write("Data/Vek/AdditionalInfo.json",
              std::string(R"({"laser_power":1,"channel_type":)") + sent + "}");
        APPSettingManager::ShutDown();
        APPSettingManager::StartUp();
        EXPECT_TRUE(Settings().LoadAppSetting()) << sent;
        EXPECT_EQ(Settings().channel_type_, kept) << sent;
    }
}

TEST_F(AppSettings, UpdateInfoFromTheFirstLine) {
    struct Case {
        const char* content;
        const char* info;
    };
    // The second content has neither a semicolon nor a newline, so everything after "info=" is the
    // value. The third has "info=" on its second line only, which is not searched, so the info
    // stays empty while the load still succeeds.
    const Case cases[] = {{"info=2.1.0;extra\n", "2.1.0"}, {"info=abc", "abc"}, {"x\ninfo=second\n", ""}};
    for (const auto& c : cases) {
        WriteAll(Text(SettingsWithLayout("{}")));
        Write("Data/Vek/description", c.content);
        APPSettingManager::ShutDown();
        APPSettingManager::StartUp();
        EXPECT_TRUE(Settings().LoadAppSetting()) << c.content;
        EXPECT_EQ(Settings().update_info_, c.info) << c.content;
    }
    // The manager and the other files of the last case are still in place, so the removed
    // description is the only difference.
    filesystem::RemoveFile(folder_ / "Data/Vek/description");
    Quorvane::testing::SpdlogCapture log;
    EXPECT_TRUE(Settings().LoadAppSetting()) << "a missing description never stops the load";
    const std::size_t missing = log.Text().find("error LoadUpdateInfo: updateInfo file not found at ");
    ASSERT_NE(missing, std::string::npos) << log.Text();
    // rfind gives the offset where the path starts in the log line. It equals the line's length
    // minus the path's length only when the line ends with the path.
    EXPECT_EQ(
        log.Text().substr(missing, log.Text().find('\n', missing) - missing).rfind("/Data/Vek/description"),
        log.Text().find('\n', missing) - missing - std::string("/Data/Vek/description").size())
        << log.Text();
    // This second line comes from LoadAppSetting. The newline in the pattern tells it from the
    // longer message, which goes on with a colon after the name.
    EXPECT_NE(log.Text().find("error LoadUpdateInfo\n"), std::string::npos) << log.Text();
}

TEST_F(AppSettings, MalformedDescriptionIsAnError) {
    WriteAll(Text(SettingsWithLayout("{}")));
    // The first line holds no "info=", which LoadUpdateInfo logs as an error without failing the
    // load.
    Write("Data/Vek/description", "version 2.1.0\n");
    Quorvane::testing::SpdlogCapture log;
    EXPECT_TRUE(Settings().LoadAppSetting());
    EXPECT_NE(log.Text().find("error LoadUpdateInfo"), std::string::npos) << log.Text();
}

TEST_F(AppSettings, LayoutGroupReading) {
    auto& settings = Settings();
    // A reference into the running manager; it stays valid because this test never restarts it.
    auto& layout = settings.sensor_layout_;

    // A group with an unknown GUID ends the list: the layout after it is not
    // read, and the load still succeeds.
    Json::Value document = SettingsWithLayout(R"({"main_sensor":true,"main_sensor_id":"A"})");
    WriteAll(Text(document));
    ASSERT_TRUE(settings.LoadAppSetting());
    ASSERT_EQ(layout.main_sensor_id, "A");
    Json::Value unknown;
    unknown["guid"] = "00000000-0000-0000-0000-000000000001";
    unknown["sensor_layout"]["main_sensor_id"] = "wrong";
    Json::Value later = SettingsWithLayout(R"({"main_sensor":true,"main_sensor_id":"B"})");
    // Placed ahead of the layout group, so "B" would be read only if the list went on past the
    // unknown GUID.
    later["global_setting"]["list"].insert(0, unknown);
    WriteAll(Text(later));
    ASSERT_TRUE(settings.LoadAppSetting());
    EXPECT_EQ(layout.main_sensor_id, "A");

    // Without "sensor_layout" the main values reset, the rest stays.
    layout.assist_sensors["S9"] = {};
    layout.master_existed = true;
    layout.accelerator_data_ports = {"1"};
    layout.accelerator_joined = true;
    Json::Value bare;
    bare["guid"] = Quorvane::GlobalAppParameterModelCommonGuid::layout_parameter_guid_;
    // Asking the model itself gives the result for one group, without files and without the other
    // loads around it.
    auto model = GlobalAppParameterManager::Instance().GetParameterModelByGuid(bare["guid"].asString());
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->ConvertJsonToSetting(bare));
    EXPECT_FALSE(layout.main_sensor);
    EXPECT_EQ(layout.main_sensor_id, "");
    // accelerator_joined is reset together with the main values, while the accelerator's data
    // ports, checked below, are kept.
    EXPECT_FALSE(layout.accelerator_joined);
    EXPECT_EQ(layout.assist_sensors.count("S9"), 1u);
    EXPECT_TRUE(layout.master_existed);
    EXPECT_EQ(layout.accelerator_data_ports.size(), 1u);

    // "assist_sensor" as an object: false after the main values, later groups unread.
    Json::Value objectAssist = SettingsWithLayout(
        R"({"main_sensor_id":"B","assist_sensor":{},"master_info":{"existed":false,"device_id":"Z"}})");
    // The model takes a single group, so the first list entry is passed and not the whole
    // document.
    EXPECT_FALSE(model->ConvertJsonToSetting(objectAssist["global_setting"]["list"][0]));
    EXPECT_EQ(layout.main_sensor_id, "B");
    // "master_info" would have set this to false; that it is still true shows the reading stopped
    // at "assist_sensor".
    EXPECT_TRUE(layout.master_existed);

    // Duplicate ids: one entry with the second values, the id twice in the order.
    settings.assist_sensor_order_.clear();
    Json::Value duplicates = SettingsWithLayout(
        R"({"assist_sensor":[{"sensor_id":"S2","row_index":1},{"sensor_id":"S2","row_index":5}]})");
    EXPECT_TRUE(model->ConvertJsonToSetting(duplicates["global_setting"]["list"][0]));
    EXPECT_EQ(layout.assist_sensors.at("S2").row_index, 5u);
    EXPECT_EQ(settings.assist_sensor_order_, (std::vector<std::string>{"S2", "S2"}));
}

TEST_F(AppSettings, LayoutGroupWriting) {
    auto& layout = Settings().sensor_layout_;
    auto model = GlobalAppParameterManager::Instance().GetParameterModelByGuid(
        Quorvane::GlobalAppParameterModelCommonGuid::layout_parameter_guid_);
    Json::Value group;
    model->ConvertSettingToJson(group);
    // With no assist sensors and no data ports, the writer leaves these keys out instead of
    // writing empty arrays.
    EXPECT_FALSE(group["sensor_layout"].isMember("assist_sensor"));
    EXPECT_FALSE(group["sensor_layout"]["accelerator"].isMember("accelerator_data_port"));

    // The values are enable, row_index, column_index and master_id, in the order of declaration.
    // S2 is put in first, but the map is sorted by id, so S1 is written first.
    layout.assist_sensors["S2"] = {true, 0, 2, 2};
    layout.assist_sensors["S1"] = {true, 0, 1, 1};
    Json::Value written;
    model->ConvertSettingToJson(written);
    EXPECT_EQ(written["sensor_layout"]["assist_sensor"][0]["sensor_id"].asString(), "S1");
    EXPECT_EQ(written["sensor_layout"]["assist_sensor"][1]["sensor_id"].asString(), "S2");

    // Round trip through a second manager's record.
    layout.main_sensor = true;
    layout.accelerator_data_ports = {"18991"};
    const std::string text = Text(written);
    // The assignment empties the earlier document and passes the same object on, so the main
    // sensor flag and the port set just above take part in the round trip.
    model->ConvertSettingToJson(written = Json::Value());
    APPSettingManager::ShutDown();
    APPSettingManager::StartUp();
    // The restart also replaces the parameter manager, so the model is looked up again instead of
    // using the one fetched before.
    auto reader = GlobalAppParameterManager::Instance().GetParameterModelByGuid(
        Quorvane::GlobalAppParameterModelCommonGuid::layout_parameter_guid_);
    ASSERT_TRUE(reader->ConvertJsonToSetting(written));
    Json::Value again;
    reader->ConvertSettingToJson(again);
    // The reader started from defaults, so equal text means that every written value came back
    // through the JSON.
    EXPECT_EQ(Text(again), Text(written));
}

TEST_F(AppSettings, SaveReplacesTheWholeFileAtomically) {
    WriteAll(R"({"other":1,"global_setting":{"list":[]}})");
    ASSERT_TRUE(Settings().SaveAppSetting());
    const std::string saved = ReadWholeFile(folder_ / "Data/Vek/Settings.json");
    // The saved document is built from "global_setting" alone, so the foreign key "other" is gone.
    EXPECT_EQ(saved.find("other"), std::string::npos);
    EXPECT_NE(saved.find("\n\t\"global_setting\""), std::string::npos) << "tab-indented";

    // The 8192 characters make the new document far larger than the limit of 256 below, so the
    // write has to fail.
    Settings().sensor_layout_.main_sensor_id = std::string(8192, 'x');
    {
        // The limit lives only in this block, so the steps after it run without it.
        FileSizeLimit limit(256);
        EXPECT_FALSE(Settings().SaveAppSetting());
    }
    EXPECT_EQ(ReadWholeFile(folder_ / "Data/Vek/Settings.json"), saved);
    std::vector<std::string> files;
    filesystem::ListFilesInDirectory(folder_ / "Data/Vek", files);
    // The four files are the ones WriteAll made: device info, additional info, description and
    // settings.
    EXPECT_EQ(files.size(), 4u) << "no temporary file left beside the settings";

    // Without write access (not for root, who may write anyway).
    if (::geteuid() != 0) {
        // Without write permission on the folder no file can be created or renamed in it, while
        // read and execute still allow the old one to be opened.
        std::filesystem::permissions(folder_ / "Data/Vek",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_FALSE(Settings().SaveAppSetting());
        // Given back before the test ends, since entries cannot be removed from a folder that is
        // not writable.
        std::filesystem::permissions(folder_ / "Data/Vek", std::filesystem::perms::owner_all);
        EXPECT_EQ(ReadWholeFile(folder_ / "Data/Vek/Settings.json"), saved);
    }
}

TEST_F(AppSettings, MotionCalibrationGroupRoundTrip) {
    // Constructed directly instead of being looked up by GUID; it still reads and writes the
    // running manager's motion_calibration_.
    Quorvane::GlobalMotionCalibrationModel model("guid");
    Json::Value written;
    ASSERT_TRUE(model.ConvertSettingToJson(written));
    EXPECT_EQ(written["motion_speed"]["max_value"].asDouble(), 1000.0);
    written["encoder_info"]["hz"]["value"] = 250;
    written["motion_speed"]["cur_value"] = 3.5;
    ASSERT_TRUE(model.ConvertJsonToSetting(written));
    EXPECT_EQ(Settings().motion_calibration_.encoder_frequency, 250u);
    EXPECT_EQ(Settings().motion_calibration_.motion_speed, 3.5);
    Json::Value again;
    model.ConvertSettingToJson(again);
    EXPECT_EQ(Text(again), Text(written));

    // Without "motion_speed" the conversion is refused as a whole: the frequency of 1 beside it
    // must not be stored, so 250 stays.
    written.removeMember("motion_speed");
    written["encoder_info"]["hz"]["value"] = 1;
    EXPECT_FALSE(model.ConvertJsonToSetting(written));
    EXPECT_EQ(Settings().motion_calibration_.encoder_frequency, 250u);
}

TEST(NetworkInterfaceQuery, RouteColumnsAndGateway) {
    // Eight hexadecimal digits are read byte by byte from the right: FFFFFF00 becomes 00 FF FF FF,
    // or 0.255.255.255. Seven digits, a letter that is no hexadecimal digit and an empty column
    // all give empty text.
    const std::pair<std::string, std::string> columns[] = {{"0101A8C0", "192.168.1.1"},
                                                           {"00000000", "0.0.0.0"},
                                                           {"FFFFFF00", "0.255.255.255"},
                                                           {"0101A8C", ""},
                                                           {"0101A8CZ", ""},
                                                           {"", ""}};
    for (const auto& [column, dotted] : columns) {
        // The conversion rewrites its argument in place, so it works on a copy of the constant
        // table entry.
        std::string text = column;
        Quorvane::ConvertToHumanReadableIp(text);
        EXPECT_EQ(text, dotted) << column;
    }

    TestFolder folder;
    std::ofstream(folder / "gateway") << kRouteTable;
    // The only route in this table has a zero gateway, which must come back as empty text and not
    // as 0.0.0.0.
    std::ofstream(folder / "none")
        << "Iface\tDestination\tGateway\tFlags\nlo\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\n";
    EXPECT_EQ(Quorvane::QueryNetworkInterface("lo", folder / "gateway").gateway, "192.168.1.1");
    EXPECT_EQ(Quorvane::QueryNetworkInterface("lo", folder / "none").gateway, "");
    const auto missing = Quorvane::QueryNetworkInterface("no-such-if0", folder / "gateway");
    EXPECT_EQ(missing.address, "");
    EXPECT_EQ(missing.gateway, "") << "no gateway without an address";
}

TEST(NetworkInterfaceQuery, TheNamedInterfaceIsAskedElseTheOneThePcIsReachedOnIsReported) {
    TestFolder folder;
    // The root is process-wide, so the old value is kept here and put back at the end of the test.
    const std::string previous = DevicePlatform::GetSystemFilesRoot();
    DevicePlatform::SetSystemFilesRoot(folder.Path());
    std::filesystem::create_directories(folder / "sys/class/net/enp3s0");
    // Stands in for the kernel's file with the hardware address. The trailing newline must not
    // appear in the reported text.
    std::ofstream(folder / "sys/class/net/enp3s0/address") << "52:54:00:12:34:56\n";
    // The first gateway route is another interface's.
    std::ofstream(folder / "route") << "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n"
                                    << "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\n"
                                    << "enp3s0\t0002010A\t00000000\t0001\t0\t0\t0\t00FFFFFF\n"
                                    << "enp3s0\t00000000\t0102010A\t0003\t0\t0\t0\t00000000\n";
    std::vector<Quorvane::platform::NetworkInterface> interfaces(3);
    interfaces[0] = {"lo", true, true, "10.9.9.9", "255.0.0.0"};
    interfaces[1] = {"ifb0", false, false, "", ""};
    interfaces[2] = {"enp3s0", true, false, "10.1.2.3", "255.255.255.0"};

    const auto reached = Quorvane::QueryReportedInterface("eth0", folder / "route", interfaces);
    EXPECT_EQ(reached.name, "enp3s0");
    EXPECT_EQ(reached.address, "10.1.2.3");
    EXPECT_EQ(reached.mask, "255.255.255.0");
    // 0102010A read from the right is 0A 01 02 01, or 10.1.2.1. Taking the first gateway row,
    // which belongs to wlan0, would give 192.168.1.1.
    EXPECT_EQ(reached.gateway, "10.1.2.1") << "the gateway of the interface reported";
    EXPECT_EQ(reached.mac, "52:54:00:12:34:56");

    // Present, it is asked itself, not the list: the loopback's own address.
    const auto named = Quorvane::QueryReportedInterface("lo", folder / "route", interfaces);
    EXPECT_EQ(named.name, "lo");
    EXPECT_EQ(named.address, "127.0.0.1");
    EXPECT_EQ(named.gateway, "192.168.1.1") << "the table's first gateway route, as for the named interface";

    // Removes enp3s0, which leaves the loopback and an interface without an address.
    interfaces.pop_back();
    const auto nothing = Quorvane::QueryReportedInterface("absent9", folder / "route", interfaces);
    EXPECT_EQ(nothing.address, "") << "nothing to report on loopback only";
    EXPECT_EQ(nothing.gateway, "");
    DevicePlatform::SetSystemFilesRoot(previous);
}

TEST(Version, Texts) {
    EXPECT_EQ(Quorvane::GetVersion(), "2.6.0.1");
    EXPECT_EQ(Quorvane::GetVersionDate(), "20250827");
    // Compares addresses, not text: both calls have to return the same object, so a caller may
    // keep the reference.
    EXPECT_EQ(&Quorvane::GetVersion(), &Quorvane::GetVersion());
}

}  // namespace
