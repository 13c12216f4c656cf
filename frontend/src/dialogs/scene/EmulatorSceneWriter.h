#pragma once

// Writes one emulator scene: the backend's uploaded data folder (with
// "Project_" files left out and every "DeviceInfo.json" marked "emulator"),
// the recorded scan data, the marker file and, for a multi-sensor system,
// the master and assist template copies, then packs the staging folder
// "Data" into "<name>_<model>.zip" beside the marker.

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace Json {
class Value;
}

namespace Quorvane::scene {

struct ExportSensorInfo {
    long long row_index = 0;
    long long column_index = 0;
    bool main = false;
};

class EmulatorSceneWriter {
public:
    // The scene path from the save dialog's answer: its last element loses
    // its extension only ("a.b/run1.zip" gives "a.b/run1").
    static std::string ScenePathFromAnswer(const std::string& answer);
    // The serial number up to its first "-".
    static std::string ModelOf(const std::string& serial);
    // A path relative to the staging folder that stays inside it.
    static bool IsSafeUploadPath(const std::string& path);
    // A sensor id usable as one folder name.
    static bool IsSafeSensorId(const std::string& id);

    // templates holds the "master" and "assist" template folders.
    EmulatorSceneWriter(std::filesystem::path scene, const std::string& serial,
                        std::filesystem::path templates);

    const std::filesystem::path& SceneFolder() const { return scene_; }
    std::filesystem::path StagingFolder() const { return scene_ / "Data"; }
    std::filesystem::path ArchivePath() const;
    const std::map<std::string, ExportSensorInfo>& SensorTable() const { return sensors_; }

    // Each false carries the reason in error.
    bool CreateSceneFolder(std::string& error);
    bool StoreFile(const std::string& path, const std::string& content, std::string& error);
    bool StoreScanData(const std::string& text, std::string& error);
    // The marker, and for a multi-sensor system the template copies.
    bool BuildLayout(const std::string& description, bool multiSensor, std::string& error);
    // Zips the staging folder into the archive (checked once written) and
    // removes the staging folder; on failure or cancel the staging folder
    // stays. progress gets per mille of the bytes.
    bool Pack(const std::atomic<bool>* cancel, const std::function<void(int)>& progress, std::string& error);

private:
    bool CopyTemplate(const std::string& name, const std::filesystem::path& to);
    void RewriteJson(const std::filesystem::path& file, const std::function<void(Json::Value&)>& edit);

    std::filesystem::path scene_;
    std::string model_;
    std::filesystem::path templates_;
    std::map<std::string, ExportSensorInfo> sensors_;
};

}  // namespace Quorvane::scene
