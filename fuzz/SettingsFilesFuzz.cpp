// A settings file as the loaders read it: the device, additional and
// update-information files, the application settings file and the
// localisation file, each holding the input in turn below a copy of the
// shipped data folder, and the same text read in memory.

#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/SettingsFile.h"
#include "Quorvane/parameter/StringTableManager.h"
#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace Quorvane;
namespace filesystem = utility::filesystem;

// A temporary copy of the shipped data folder (removed at exit) with the
// modules whose loaders run on it.
class DataFolder {
public:
    DataFolder() : root_(folder_.Path()) {
        std::filesystem::copy(QUORVANE_DEFAULT_DATA_DIR, root_, std::filesystem::copy_options::recursive);
        filesystem::SetWorkingDirectory(root_);
        utility::Module<APPSettingManager>::StartUp();
        localization::StringTableManager::StartUp();
        Json::Value ignored;
        std::string error;
        if (setting::ReadSettingsFile(root_ + "/Data/Vek/DeviceInfo.json", ignored, error) !=
            setting::SettingsFileStatus::Loaded) {
            std::abort();  // the copy is not the data folder
        }
    }
    ~DataFolder() {
        localization::StringTableManager::ShutDown();
        utility::Module<APPSettingManager>::ShutDown();
        filesystem::SetWorkingDirectory("");
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    // Puts the text in place of one file of the folder for the length of the
    // call and the shipped one back afterwards.
    template <class Load>
    void WithFile(const std::string& memberPath, const std::string& text, Load load) {
        const std::string path = root_ + memberPath;
        std::string shipped;
        const bool existed = filesystem::ReadTextFile(path, shipped, nullptr);
        Replace(path, text);
        load();
        if (existed) {
            Replace(path, shipped);
        } else {
            std::filesystem::remove(path);
        }
    }

private:
    // A new file each time: the file system flushes a file rewritten in place
    // on close, which would make every input wait for the disk.
    static void Replace(const std::string& path, const std::string& text) {
        std::filesystem::remove(path);
        std::ofstream(path, std::ios::binary) << text;
    }

    testing::TestFolder folder_;
    std::string root_;
};

DataFolder& Folder() {
    static DataFolder folder;
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    DataFolder& folder = Folder();
    APPSettingManager& settings = utility::Module<APPSettingManager>::Instance();
    folder.WithFile("/Data/Vek/DeviceInfo.json", text, [&] { settings.LoadDeviceInfo(); });
    folder.WithFile("/Data/Vek/AdditionalInfo.json", text, [&] { settings.LoadAdditionalInfo(); });
    folder.WithFile("/Data/Vek/description", text, [&] { settings.LoadUpdateInfo(); });
    folder.WithFile("/Data/Vek/Settings.json", text, [&] { settings.LoadAppSetting(); });
    folder.WithFile(localization::StringTableManager::default_localization_file_path_, text,
                    [] { localization::StringTableManager::Instance().ParseFromFile(); });

    Json::Value value;
    utility::ParseJsonFileText(text, value);
    utility::StdStringToJson(text);
    return 0;
}
