#include "Quorvane/route/job_system/PostProcess.h"

#include "common/runtime/DevicePlatform.h"
#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Quorvane::route {
namespace {

namespace fs = std::filesystem;

void PutInstallFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(utility::filesystem::WriteFileAtomically(path, content));
}

std::string InstallFileText(const std::string& path) {
    std::string content;
    return utility::filesystem::ReadTextFile(path, content) ? content : "<none>";
}

Json::Value InstallFileJson(const std::string& path) {
    Json::Value value;
    EXPECT_TRUE(utility::ParseJsonText(InstallFileText(path), value)) << path;
    return value;
}

TEST(PostProcessVersions, CompareAsNumbersPartByPart) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"2.10.0.0", "2.6.0.1", 1},
        {"2.6.0.1", "2.6.0.1", 0},
        {"2.6", "2.6.0.0", 0},
        {"2.6.0.2", "2.6.0.10", -1},
        {"10", "9", 1},
        {"02.6", "2.6", 0},
        {"2.6.0.1", "2.6.1", -1},
        {"", "0", 0},
        {"99999999999999999999.1", "99999999999999999999.0", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(CompareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

// A running installation with every data file and a package with its own
// additional information; system commands recorded.
class PostProcessTest : public ::testing::Test {
public:
    PostProcessTest() {
        platform::DevicePlatform::SetSystemCommandHandler(
            [this](const std::string& command, const std::string&) {
                commands_.push_back(command);
                return 0;
            });
    }
    ~PostProcessTest() override { platform::DevicePlatform::ResetSystemCommandHandler(); }

    std::string Running(const std::string& file) const { return folder_.Path() + "/app1/Data/Vek/" + file; }
    std::string Target(const std::string& file) const { return folder_.Path() + "/app2/Data/Vek/" + file; }

    void LayOut() {
        for (const char* file : {"exparam.txt", "DeviceInfo.json", "Settings.json", "HistoryVersion.json"}) {
            PutInstallFile(Running(file), std::string("sensor's ") + file);
        }
        PutInstallFile(Running("Project.json"), "{\"sensor\": \"project\"}");
        PutInstallFile(Running("Project_1.json"), "{\"sensor\": 1}");
        PutInstallFile(Running("Project_3.json"), "{\"sensor\": 3}");
        PutInstallFile(Running("AdditionalInfo.json"), "{\"a\": 1, \"b\": 2}");
        PutInstallFile(Running("Tools/TemplateMatch/TemplateMatch_1.json"), "sensor's master 1");
        PutInstallFile(Running("Tools/TemplateMatch/TemplateMatch_2.json"), "sensor's master 2");
        PutInstallFile(Target("AdditionalInfo.json"), "{\"b\": 5, \"c\": 6}");
        PutInstallFile(Target("Vek.bin"), "new program");
    }

    bool Run(const std::string& version) {
        PostProcess hook;
        hook.SetUpgradeVersion(version);
        const auto& result = hook.Process(folder_.Path() + "/app1", folder_.Path() + "/app2");
        return result.success;
    }

    Quorvane::testing::TestFolder folder_;
    std::vector<std::string> commands_;
};

TEST_F(PostProcessTest, CarriesTheSensorsFilesOverAndMergesItsAdditionalInformation) {
    struct Case {
        const char* what;
        std::string version;
        std::function<void(PostProcessTest&)> arrange;
        bool succeeds;
        std::function<void(PostProcessTest&)> check;
    };
    const auto removeRunning = [](const char* file) {
        return [file](PostProcessTest& t) { fs::remove(t.Running(file)); };
    };
    const Case cases[] = {
        {"a newer package takes everything", "2.10.0.0", [](PostProcessTest&) {}, true,
         [](PostProcessTest& t) {
             for (const char* file :
                  {"exparam.txt", "DeviceInfo.json", "Settings.json", "HistoryVersion.json", "Project.json",
                   "Project_1.json", "Project_3.json"}) {
                 EXPECT_EQ(InstallFileText(t.Target(file)), InstallFileText(t.Running(file))) << file;
             }
             Json::Value merged(Json::objectValue);
             merged["b"] = 2;
             merged["c"] = 6;
             EXPECT_EQ(InstallFileJson(t.Target("AdditionalInfo.json")), merged);
             EXPECT_EQ(InstallFileText(t.Target("Tools/TemplateMatch/TemplateMatch_2.json")), "sensor's master 2");
             EXPECT_EQ(InstallFileText(t.Target("Vek.bin")), "new program");
             EXPECT_EQ(t.commands_, std::vector<std::string>{"sync"});
         }},
        {"a package of the running version keeps its own project", "2.6.0.1", [](PostProcessTest&) {}, true,
         [](PostProcessTest& t) {
             EXPECT_FALSE(fs::exists(t.Target("Project.json")));
             EXPECT_FALSE(fs::exists(t.Target("Project_1.json")));
             EXPECT_EQ(InstallFileText(t.Target("Settings.json")), "sensor's Settings.json");
         }},
        {"the sensor's project replaces the package's", "2.10.0.0",
         [](PostProcessTest& t) {
             PutInstallFile(t.Target("Project.json"), "{\"package\": \"project\"}");
             PutInstallFile(t.Target("Project_7.json"), "{\"package\": 7}");
         },
         true,
         [](PostProcessTest& t) {
             EXPECT_EQ(InstallFileText(t.Target("Project.json")), InstallFileText(t.Running("Project.json")));
             EXPECT_FALSE(fs::exists(t.Target("Project_7.json")));
             EXPECT_EQ(InstallFileText(t.Target("Project_3.json")), InstallFileText(t.Running("Project_3.json")));
         }},
        {"a sensor without a project leaves the package's", "2.10.0.0",
         [](PostProcessTest& t) {
             fs::remove(t.Running("Project.json"));
             PutInstallFile(t.Target("Project.json"), "{\"package\": \"project\"}");
         },
         true,
         [](PostProcessTest& t) { EXPECT_EQ(InstallFileText(t.Target("Project.json")), "{\"package\": \"project\"}"); }},
        {"no version history is no failure", "2.10.0.0", removeRunning("HistoryVersion.json"), true,
         [](PostProcessTest& t) { EXPECT_FALSE(fs::exists(t.Target("HistoryVersion.json"))); }},
        {"the package's own masters stay", "2.10.0.0",
         [](PostProcessTest& t) {
             PutInstallFile(t.Target("Tools/TemplateMatch/TemplateMatch_1.json"), "package's master");
         },
         true,
         [](PostProcessTest& t) {
             EXPECT_EQ(InstallFileText(t.Target("Tools/TemplateMatch/TemplateMatch_1.json")), "package's master");
             EXPECT_EQ(InstallFileText(t.Target("Tools/TemplateMatch/TemplateMatch_2.json")), "sensor's master 2");
         }},
        {"no settings on the sensor", "2.10.0.0", removeRunning("Settings.json"), false,
         [](PostProcessTest& t) {
             EXPECT_EQ(InstallFileText(t.Target("AdditionalInfo.json")), "{\"b\": 5, \"c\": 6}") << "untouched";
             EXPECT_TRUE(t.commands_.empty()) << "no sync after a failure";
         }},
        {"no device data on the sensor", "2.10.0.0", removeRunning("DeviceInfo.json"), false,
         [](PostProcessTest&) {}},
        {"no reconstruction parameters on the sensor", "2.10.0.0", removeRunning("exparam.txt"), false,
         [](PostProcessTest&) {}},
        {"a package bringing its own settings", "2.10.0.0",
         [](PostProcessTest& t) { PutInstallFile(t.Target("Settings.json"), "package's settings"); }, false,
         [](PostProcessTest& t) { EXPECT_EQ(InstallFileText(t.Target("Settings.json")), "package's settings"); }},
        {"a package without a data folder", "2.10.0.0",
         [](PostProcessTest& t) { fs::remove_all(t.folder_.Path() + "/app2/Data"); }, false,
         [](PostProcessTest&) {}},
        {"no additional information in the package", "2.10.0.0",
         [](PostProcessTest& t) { fs::remove(t.Target("AdditionalInfo.json")); }, false,
         [](PostProcessTest&) {}},
        {"additional information that is no JSON", "2.10.0.0",
         [](PostProcessTest& t) { PutInstallFile(t.Running("AdditionalInfo.json"), "{\"a\": "); }, false,
         [](PostProcessTest&) {}},
        {"additional information of the sensor that is no object", "2.10.0.0",
         [](PostProcessTest& t) { PutInstallFile(t.Running("AdditionalInfo.json"), "[1, 2]"); }, false,
         [](PostProcessTest&) {}},
        {"additional information of the package that is no object", "2.10.0.0",
         [](PostProcessTest& t) { PutInstallFile(t.Target("AdditionalInfo.json"), "\"text\""); }, false,
         [](PostProcessTest&) {}},
        {"null additional information in the package has no member to merge", "2.10.0.0",
         [](PostProcessTest& t) { PutInstallFile(t.Target("AdditionalInfo.json"), "null"); }, true,
         [](PostProcessTest& t) {
             EXPECT_EQ(InstallFileJson(t.Target("AdditionalInfo.json")), Json::Value());
         }},
        {"additional information nested beyond the reader's limit", "2.10.0.0",
         [](PostProcessTest& t) { PutInstallFile(t.Target("AdditionalInfo.json"), std::string(100000, '[')); }, false,
         [](PostProcessTest&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_.Path() + "/app1");
        fs::remove_all(folder_.Path() + "/app2");
        commands_.clear();
        LayOut();
        c.arrange(*this);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(Run(c.version), c.succeeds);
        const std::string said = ::testing::internal::GetCapturedStdout();
        c.check(*this);
        if (std::string(c.what) != "a package bringing its own settings") {
            EXPECT_EQ(said, "") << "only a failed copy writes lines";
        }
    }
}

TEST_F(PostProcessTest, ACopyThatWouldOverwriteNamesBothPaths) {
    LayOut();
    PutInstallFile(Target("Settings.json"), "package's settings");
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(Run("2.10.0.0"));
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("path1(): " + Running("Settings.json")), std::string::npos) << said;
    EXPECT_NE(said.find("path2(): " + Target("Settings.json")), std::string::npos) << said;
    for (const char* line :
         {"what():  ", "code().value():    ", "code().message():  ", "code().category(): "}) {
        EXPECT_NE(said.find(line), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace Quorvane::route
