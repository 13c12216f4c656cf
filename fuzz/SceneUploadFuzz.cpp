// The sensor's upload as the scene export stores it: the input is the text
// of the upload's file map (member name: path, value: content) and, for a
// multi-sensor layout, its "Vek/Settings.json". Every path and sensor id
// either lands below the scratch scene folder or refuses the export; no
// file ever appears beside it.

#include "common/utility/JsonText.h"
#include "dialogs/scene/EmulatorSceneWriter.h"

#include <json/value.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path& Scratch() {
    static const fs::path root = [] {
        char pattern[] = "/tmp/fuzz_scene_upload_XXXXXX";
        const char* made = mkdtemp(pattern);
        const fs::path folder = made ? made : "/tmp/fuzz_scene_upload";
        for (const char* name : {"master", "assist"}) {
            fs::create_directories(folder / "templates" / name / "Data/Vek");
            std::ofstream(folder / "templates" / name / "Data/Vek/Settings.json")
                << R"({"global_setting":{"list":[{"sensor_layout":{}}]}})";
            std::ofstream(folder / "templates" / name / "Data/Vek/DeviceInfo.json") << "{}";
        }
        return folder;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Json::Value files;
    if (!Quorvane::utility::ParseJsonText(std::string(reinterpret_cast<const char*>(data), size), files) ||
        !files.isObject() || files.size() > 64) {
        return 0;
    }
    const fs::path work = Scratch() / "work";
    fs::remove_all(work);
    Quorvane::scene::EmulatorSceneWriter writer(work / "scenes/run1", "AB12-0042", Scratch() / "templates");
    std::string error;
    bool refused = !writer.CreateSceneFolder(error);
    for (const std::string& path : files.getMemberNames()) {
        if (refused) {
            break;
        }
        const Json::Value& content = files[path];
        refused = !writer.StoreFile(path, content.isString() ? content.asString() : content.toStyledString(),
                                    error);
    }
    if (!refused) {
        refused = !writer.StoreScanData("c2Nhbg==", error) || !writer.BuildLayout("d", true, error);
    }
    if (!refused) {
        writer.Pack(nullptr, {}, error);
    }
    // Nothing beside the scene folder.
    for (const auto& entry : fs::directory_iterator(work)) {
        if (entry.path().filename() != "scenes") {
            std::abort();
        }
    }
    for (const auto& entry : fs::directory_iterator(work / "scenes")) {
        if (entry.path().filename() != "run1") {
            std::abort();
        }
    }
    fs::remove_all(work);
    return 0;
}
