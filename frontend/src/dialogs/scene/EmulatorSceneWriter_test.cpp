// The scene files as the emulator launcher reads them: the cases of the
// scene format on single- and multi-sensor uploads (the upload reply of the
// command contract and the shipped data folder), unpacked again by the
// launcher's own reader; refused paths and ids.

#include "dialogs/scene/EmulatorSceneWriter.h"
#include "common/desktop/scene/SceneArchive.h"
#include "common/desktop/testing/FileTreeTesting.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>

namespace Quorvane::scene {
namespace {

namespace fs = std::filesystem;

using testing::FilesBelow;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

Json::Value ReadJson(const fs::path& path) {
    Json::Value value;
    EXPECT_TRUE(utility::ParseJsonFileText(ReadFileBytes(path), value)) << path;
    return value;
}

std::string Layout(const std::string& mainId, const std::string& masterId, const std::string& assists) {
    return R"({"global_setting":{"list":[{"sensor_layout":{"main_sensor_id":")" + mainId +
           R"(","master_info":{"device_id":")" + masterId + R"("},"assist_sensor":[)" + assists + "]}}]}}";
}

std::string Assist(const std::string& id, int row, int column) {
    return R"({"sensor_id":")" + id + R"(","row_index":)" + std::to_string(row) + R"(,"column_index":)" +
           std::to_string(column) + "}";
}

class SceneFolders : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("scene_writer_" + std::to_string(std::random_device{}()));
        fs::create_directories(root_);
        // The templates of a multi-sensor scene, with an empty folder each.
        const std::string templateSettings =
            R"({"global_setting":{"list":[{"sensor_layout":{"main_sensor_id":"","row_index":0,"column_index":0}}]}})";
        for (const char* name : {"master", "assist"}) {
            WriteFileBytes(root_ / "templates" / name / "Data/Vek/Settings.json", templateSettings);
            WriteFileBytes(root_ / "templates" / name / "Data/Vek/DeviceInfo.json",
                           R"({"device_id":"x","device_ser_num":"y"})");
            fs::create_directories(root_ / "templates" / name / "Data/logs");
            WriteFileBytes(root_ / "templates" / name / "Data/.hidden", "left out");
        }
    }
    void TearDown() override { fs::remove_all(root_); }

    struct Run {
        bool packed = false;
        std::string error;
        std::map<std::string, std::string> data;   // the unpacked "Data" tree
        std::map<std::string, std::string> scene;  // the scene folder after packing
    };
    Run Export(const std::map<std::string, std::string>& upload, const std::string& scanData,
               const std::string& description, bool multi, const std::string& serial = "AB12-0042") {
        Run run;
        EmulatorSceneWriter writer(root_ / "scenes/run1", serial, root_ / "templates");
        if (!writer.CreateSceneFolder(run.error)) {
            return run;
        }
        for (const auto& [path, content] : upload) {
            if (!writer.StoreFile(path, content, run.error)) {
                return run;
            }
        }
        if (!writer.StoreScanData(scanData, run.error) ||
            !writer.BuildLayout(description, multi, run.error) || !writer.Pack(nullptr, {}, run.error)) {
            return run;
        }
        run.packed = true;
        run.scene = FilesBelow(writer.SceneFolder());
        const fs::path base = root_ / "launcher";
        const auto unpacked = emulator::UnpackSceneArchive(writer.ArchivePath(), base);
        EXPECT_TRUE(unpacked.ok) << unpacked.message;
        run.data = FilesBelow(base / "Data");
        table_ = writer.SensorTable();
        return run;
    }

    fs::path root_;
    std::map<std::string, ExportSensorInfo> table_;
};

std::map<std::string, std::string> ContractUpload() {
    Json::Value contract;
    std::ifstream in(QUORVANE_DESKTOP_CONTRACT_DIR "/353DE6C4-CB4E-4CDB-A3A9-F83265BAAD49.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(utility::ParseJsonText(text, contract));
    Json::Value files;
    EXPECT_TRUE(utility::ParseJsonText(contract["reply"]["all_data_file_info"].asString(), files));
    std::map<std::string, std::string> upload;
    for (const std::string& name : files.getMemberNames()) {
        upload[name] = files[name].asString();
    }
    return upload;
}

// The shipped data folder as the sensor uploads it, with the given layout.
std::map<std::string, std::string> ShippedUpload(const std::string& settings) {
    std::map<std::string, std::string> upload;
    const fs::path data = fs::path(QUORVANE_DEFAULT_DATA_DIR) / "Data";
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        if (entry.is_regular_file()) {
            upload[entry.path().lexically_relative(data).generic_string()] = ReadFileBytes(entry.path());
        }
    }
    upload["Vek/Settings.json"] = settings;
    upload["Vek/Project_1.json"] = "{}";
    upload["Vek/Project.json"] = upload.count("Vek/Project.json") ? upload["Vek/Project.json"] : "{}";
    upload["Other/DeviceInfo.json"] = R"({"device_type":"sensor"})";
    upload["Vek/notes.txt"] = "line one\r\nline two\n";
    return upload;
}

TEST_F(SceneFolders, AStandaloneSensorGivesSAndTheUploadOnly) {
    const auto upload = ContractUpload();
    ASSERT_FALSE(upload.empty());
    const Run run = Export(upload, "c2NhbiBkYXRh", "bench 3", false);
    ASSERT_TRUE(run.packed) << run.error;
    EXPECT_EQ(run.scene, (std::map<std::string, std::string>{
                             {"S.txt", "bench 3"}, {"run1_AB12.zip", run.scene.at("run1_AB12.zip")}}))
        << "the staging folder is gone";
    std::map<std::string, std::string> expected;
    for (const auto& [path, content] : upload) {
        expected[path] = content;
    }
    expected["Vek/ScanData.txt"] = "c2NhbiBkYXRh";
    EXPECT_EQ(run.data, expected);
}

struct MultiCase {
    const char* name;
    std::string settings;
    std::string serial;
    std::string description;
    std::string scan_data;
    // Folders expected below Data besides the upload's own.
    std::vector<std::string> template_folders;
};

class MultiSensorScenes : public SceneFolders, public ::testing::WithParamInterface<MultiCase> {};

TEST_P(MultiSensorScenes, FollowTheLayout) {
    const MultiCase& c = GetParam();
    const Run run = Export(ShippedUpload(c.settings), c.scan_data, c.description, true, c.serial);
    ASSERT_TRUE(run.packed) << run.error;
    const std::string model = c.serial.substr(0, c.serial.find('-'));
    EXPECT_EQ(run.scene.size(), 2u);
    EXPECT_EQ(run.scene.at("M.txt"), c.description);
    EXPECT_TRUE(run.scene.count("run1_" + model + ".zip"));

    EXPECT_FALSE(run.data.count("Vek/Project_1.json"));
    EXPECT_TRUE(run.data.count("Vek/Project.json"));
    EXPECT_EQ(run.data.at("Vek/notes.txt"), "line one\r\nline two\n") << "bytes, no line-end change";
    EXPECT_EQ(ReadJson(root_ / "launcher/Data/Other/DeviceInfo.json")["device_type"].asString(), "emulator");
    EXPECT_EQ(ReadJson(root_ / "launcher/Data/Vek/DeviceInfo.json")["device_type"].asString(), "emulator");
    EXPECT_EQ(run.data.count("Vek/ScanData.txt"), c.scan_data.empty() ? 0u : 1u);

    std::set<std::string> folders;
    for (const auto& entry : fs::directory_iterator(root_ / "launcher/Data")) {
        if (entry.is_directory() && (fs::exists(entry.path() / "Data/Vek/DeviceInfo.json"))) {
            folders.insert(entry.path().filename().string());
        }
    }
    EXPECT_EQ(folders, std::set<std::string>(c.template_folders.begin(), c.template_folders.end()));
    for (const std::string& folder : c.template_folders) {
        EXPECT_TRUE(fs::is_directory(root_ / "launcher/Data" / folder / "Data/logs"))
            << "empty folders come along";
        EXPECT_FALSE(fs::exists(root_ / "launcher/Data" / folder / "Data/.hidden")) << "hidden entries stay out";
        const Json::Value info = ReadJson(root_ / "launcher/Data" / folder / "Data/Vek/DeviceInfo.json");
        const Json::Value settings = ReadJson(root_ / "launcher/Data" / folder / "Data/Vek/Settings.json");
        if (folder == "master") {
            EXPECT_EQ(info["device_id"].asString(), "M1");
            EXPECT_EQ(settings["group_id"].asString(), "G7");
        } else {
            EXPECT_EQ(info["device_id"].asString(), folder);
            EXPECT_EQ(info["device_ser_num"].asString(), model);
            const Json::Value& layout = settings["global_setting"]["list"][0]["sensor_layout"];
            EXPECT_EQ(layout["main_sensor_id"].asString(), "G7");
            EXPECT_EQ(layout["row_index"].asInt(), table_.at(folder).row_index);
            EXPECT_EQ(layout["column_index"].asInt(), table_.at(folder).column_index);
            EXPECT_NE(ReadFileBytes(root_ / "launcher/Data" / folder / "Data/Vek/Settings.json").find("\n\t"),
                      std::string::npos)
                << "tab-indented";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MultiSensorScenes,
    ::testing::Values(MultiCase{"MasterAndTwoAssists",
                                Layout("G7", "M1", Assist("A1", 0, 1) + "," + Assist("A2", 1, 0)),
                                "AB12-0042",
                                "two rows",
                                "c2Nhbg==",
                                {"master", "A1", "A2"}},
                      MultiCase{"AnEmptyMainSensorIdMakesNoCopies",
                                Layout("", "M1", Assist("A1", 0, 1)),
                                "AB12-0042",
                                "",
                                "c2Nhbg==",
                                {}},
                      MultiCase{"ASerialWithoutDashIsTheModel",
                                Layout("G7", "M1", Assist("A1", 0, 1)),
                                "XY99",
                                "d",
                                "",
                                {"master", "A1"}},
                      MultiCase{
                          "AnAssistTwiceTakesItsLastPlaceAndTheMainIdWins",
                          Layout("G7", "M1",
                                 Assist("A1", 0, 1) + "," + Assist("A1", 2, 3) + "," + Assist("M1", 5, 5)),
                          "AB12-0042",
                          "d",
                          "x",
                          {"master", "A1"}}),
    [](const ::testing::TestParamInfo<MultiCase>& info) { return std::string(info.param.name); });

TEST_F(SceneFolders, AnAssistTemplateWithoutTheLayoutPathGetsItsKeys) {
    for (const char* settings : {R"({"group_id": "T"})", R"({"global_setting": {"list": []}})",
                                 R"({"global_setting": {"list": [{"other": 1}]}})"}) {
        SCOPED_TRACE(settings);
        WriteFileBytes(root_ / "templates/assist/Data/Vek/Settings.json", settings);
        const Run run = Export(ShippedUpload(Layout("G7", "M1", Assist("A1", 2, 3))), "", "d", true);
        ASSERT_TRUE(run.packed) << run.error;
        const Json::Value written = ReadJson(root_ / "launcher/Data/A1/Data/Vek/Settings.json");
        const Json::Value& layout = written["global_setting"]["list"][0]["sensor_layout"];
        ASSERT_TRUE(layout.isObject()) << utility::JsonToStdString(written);
        EXPECT_EQ(layout["main_sensor_id"].asString(), "G7");
        EXPECT_EQ(layout["row_index"].asInt(), 2);
        EXPECT_EQ(layout["column_index"].asInt(), 3);
        fs::remove_all(root_ / "launcher");
        fs::remove_all(root_ / "scenes");
    }
}

TEST_F(SceneFolders, AnAssistListedTwiceKeepsItsLastIndices) {
    const Run run = Export(ShippedUpload(Layout("G7", "M1", Assist("A1", 0, 1) + "," + Assist("A1", 2, 3))),
                           "", "", true);
    ASSERT_TRUE(run.packed) << run.error;
    EXPECT_EQ(table_.at("A1").row_index, 2);
    EXPECT_EQ(table_.at("A1").column_index, 3);
    EXPECT_TRUE(table_.at("M1").main);
}

struct RefusalCase {
    const char* name;
    std::map<std::string, std::string> upload;
    std::string settings;
};

class SceneRefusals : public SceneFolders, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SceneRefusals, StopTheExportWithAMessage) {
    auto upload = GetParam().upload;
    if (!GetParam().settings.empty()) {
        upload["Vek/Settings.json"] = GetParam().settings;
    }
    const Run run = Export(upload, "", "", true);
    EXPECT_FALSE(run.packed);
    EXPECT_FALSE(run.error.empty());
    EXPECT_FALSE(fs::exists(root_ / "escaped")) << "nothing written outside the scene";
    EXPECT_FALSE(fs::exists(root_ / "scenes/run1/run1_AB12.zip"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneRefusals,
    ::testing::Values(RefusalCase{"ParentStep", {{"../../escaped/x.txt", "x"}}, ""},
                      RefusalCase{"AbsolutePath", {{"/tmp/escaped.txt", "x"}}, ""},
                      RefusalCase{"EmptyStep", {{"Vek//x.txt", "x"}}, ""},
                      RefusalCase{"Backslash", {{"..\\escaped.txt", "x"}}, ""},
                      RefusalCase{
                          "AssistIdWithSeparator", {}, Layout("G7", "M1", Assist("../../escaped", 0, 0))},
                      RefusalCase{"AssistIdDotDot", {}, Layout("G7", "M1", Assist("..", 0, 0))},
                      RefusalCase{"MasterIdWithSeparator", {}, Layout("G7", "a/b", "")}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// An upload can make a folder of the name the layout is read from: the
// export goes on without a layout instead of ending the program.
TEST_F(SceneFolders, ASettingsFileThatIsAFolderIsReadAsNoLayout) {
    Run run;
    ASSERT_NO_THROW(run = Export({{"Vek/Settings.json/Settings.json", "{}"}}, "", "", true));
    EXPECT_TRUE(run.packed) << run.error;
    EXPECT_TRUE(table_.empty());
}

TEST(ScenePaths, TheLastElementLosesItsExtensionOnly) {
    EXPECT_EQ(EmulatorSceneWriter::ScenePathFromAnswer("C:/scenes/run1.zip"), "C:/scenes/run1");
    EXPECT_EQ(EmulatorSceneWriter::ScenePathFromAnswer("/home/u/a.b/run1"), "/home/u/a.b/run1");
    EXPECT_EQ(EmulatorSceneWriter::ScenePathFromAnswer("/home/u/a.b/run1.x.zip"), "/home/u/a.b/run1.x");
    EXPECT_EQ(EmulatorSceneWriter::ScenePathFromAnswer("run1"), "run1");
    EXPECT_EQ(EmulatorSceneWriter::ModelOf("AB12-0042"), "AB12");
    EXPECT_EQ(EmulatorSceneWriter::ModelOf("XY99"), "XY99");
    EmulatorSceneWriter writer("/s/C/scenes/run1", "AB12-0042", "/t");
    EXPECT_EQ(writer.ArchivePath(), fs::path("/s/C/scenes/run1/run1_AB12.zip"));
    EXPECT_EQ(writer.StagingFolder(), fs::path("/s/C/scenes/run1/Data"));
}

TEST_F(SceneFolders, ACancelledPackKeepsTheStagingFolder) {
    EmulatorSceneWriter writer(root_ / "scenes/run2", "AB12-0042", root_ / "templates");
    std::string error;
    ASSERT_TRUE(writer.CreateSceneFolder(error));
    ASSERT_TRUE(writer.StoreFile("Vek/a.txt", "a", error));
    ASSERT_TRUE(writer.BuildLayout("", false, error));
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(writer.Pack(&cancel, {}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::exists(writer.StagingFolder() / "Vek/a.txt"));
    EXPECT_FALSE(fs::exists(writer.ArchivePath()));
    EXPECT_FALSE(fs::exists(writer.ArchivePath().string() + ".part"));
}

}  // namespace
}  // namespace Quorvane::scene
