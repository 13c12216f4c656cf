#include "dialogs/scene/EmulatorSceneWriter.h"

#include "common/desktop/TextUtility.h"
#include "common/desktop/scene/SceneArchive.h"
#include "common/runtime/FileSystem.h"
#include "common/utility/JsonText.h"

#include <Poco/DateTime.h>
#include <Poco/Path.h>
#include <Poco/Zip/Compress.h>

#include <json/value.h>

#include <fstream>
#include <system_error>
#include <vector>

namespace Quorvane::scene {

namespace fs = std::filesystem;

namespace {

// Regular files only: the upload decides what is a file, and a folder named
// like one would make a stream read throw.
bool ReadText(const fs::path& path, std::string& text) {
    return utility::filesystem::ReadTextFile(path.string(), text);
}

bool WriteBytes(const fs::path& path, const std::string& content, std::string& error) {
    std::error_code code;
    fs::create_directories(path.parent_path(), code);
    if (code) {
        error = "cannot create " + path.parent_path().string() + ": " + code.message();
        return false;
    }
    return utility::filesystem::WriteFileAtomically(path.string(), content, &error);
}

const Json::Value* Member(const Json::Value& value, const char* key) {
    return value.isObject() && value.isMember(key) ? &value[key] : nullptr;
}

// global_setting -> list -> [0] -> sensor_layout, made where the settings
// lack a part of the path; null where a part is there with another type.
Json::Value* LayoutOf(Json::Value& settings) {
    if (!settings.isObject()) {
        return nullptr;
    }
    if (!settings.isMember("global_setting")) {
        settings["global_setting"] = Json::Value(Json::objectValue);
    }
    Json::Value& global = settings["global_setting"];
    if (!global.isObject()) {
        return nullptr;
    }
    if (!global.isMember("list")) {
        global["list"] = Json::Value(Json::arrayValue);
    }
    Json::Value& list = global["list"];
    if (!list.isArray()) {
        return nullptr;
    }
    if (list.empty()) {
        list.append(Json::Value(Json::objectValue));
    }
    if (!list[0].isObject()) {
        return nullptr;
    }
    if (!list[0].isMember("sensor_layout")) {
        list[0]["sensor_layout"] = Json::Value(Json::objectValue);
    }
    Json::Value& layout = list[0]["sensor_layout"];
    return layout.isObject() ? &layout : nullptr;
}

}  // namespace

std::string EmulatorSceneWriter::ScenePathFromAnswer(const std::string& answer) {
    const std::size_t slash = answer.rfind('/');
    const std::size_t dot = answer.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return answer;
    }
    return answer.substr(0, dot);
}

std::string EmulatorSceneWriter::ModelOf(const std::string& serial) {
    return serial.substr(0, serial.find('-'));
}

bool EmulatorSceneWriter::IsSafeUploadPath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
        path.find('\0') != std::string::npos) {
        return false;
    }
    std::size_t at = 0;
    while (at <= path.size()) {
        const std::size_t slash = path.find('/', at);
        const std::string part = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
        at = slash + 1;
    }
    return true;
}

bool EmulatorSceneWriter::IsSafeSensorId(const std::string& id) {
    return !id.empty() && id != "." && id != ".." &&
           id.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

EmulatorSceneWriter::EmulatorSceneWriter(fs::path scene, const std::string& serial, fs::path templates)
    : scene_(std::move(scene)), model_(ModelOf(serial)), templates_(std::move(templates)) {}

fs::path EmulatorSceneWriter::ArchivePath() const {
    return scene_ / (scene_.filename().string() + "_" + model_ + ".zip");
}

bool EmulatorSceneWriter::CreateSceneFolder(std::string& error) {
    std::error_code code;
    fs::create_directories(scene_, code);
    if (code || !fs::is_directory(scene_)) {
        error = "cannot create the scene folder " + scene_.string();
        return false;
    }
    return true;
}

bool EmulatorSceneWriter::StoreFile(const std::string& path, const std::string& content, std::string& error) {
    if (!IsSafeUploadPath(path)) {
        error = "the sensor's file \"" + path + "\" would leave the scene folder";
        return false;
    }
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name == "DeviceInfo.json") {
        Json::Value info;
        if (utility::ParseJsonText(content, info) && info.isObject()) {
            info["device_type"] = "emulator";
            return WriteBytes(StagingFolder() / path, utility::desktop::JsonToStdString(info), error);
        }
    } else if (name.find("Project_") != std::string::npos) {
        return true;
    }
    return WriteBytes(StagingFolder() / path, content, error);
}

bool EmulatorSceneWriter::StoreScanData(const std::string& text, std::string& error) {
    return text.empty() || WriteBytes(StagingFolder() / "Vek" / "ScanData.txt", text, error);
}

void EmulatorSceneWriter::RewriteJson(const fs::path& file, const std::function<void(Json::Value&)>& edit) {
    std::string text;
    Json::Value value;
    if (!ReadText(file, text) || !utility::ParseJsonFileText(text, value) || !value.isObject()) {
        return;
    }
    edit(value);
    std::string ignored;
    utility::filesystem::WriteFileAtomically(file.string(), utility::JsonToStdString(value, "\t"), &ignored);
}

namespace {

// Copies the folder from into to: hidden entries and links stay out, an empty
// folder comes along as an empty folder, and the first entry that cannot be
// copied (a file already there) ends the copy.
bool CopyFolder(const fs::path& from, const fs::path& to) {
    std::error_code code;
    fs::create_directories(to, code);
    if (code || !fs::is_directory(from, code)) {
        return false;
    }
    for (fs::directory_iterator it(from, code), end; !code && it != end; it.increment(code)) {
        const std::string entry = it->path().filename().string();
        if (entry.empty() || entry.front() == '.' || it->is_symlink(code)) {
            continue;
        }
        const fs::path target = to / entry;
        if (it->is_directory(code)) {
            if (!CopyFolder(it->path(), target)) {
                return false;
            }
        } else if (!fs::copy_file(it->path(), target, fs::copy_options::none, code) || code) {
            return false;
        }
    }
    return !code;
}

}  // namespace

bool EmulatorSceneWriter::CopyTemplate(const std::string& name, const fs::path& to) {
    std::error_code code;
    fs::create_directories(to, code);
    if (code) {
        return false;
    }
    const fs::path from = templates_ / name;
    // A missing or empty template is no template.
    if (!fs::is_directory(from, code) || fs::is_empty(from, code) || code) {
        return false;
    }
    return CopyFolder(from, to);
}

bool EmulatorSceneWriter::BuildLayout(const std::string& description, bool multiSensor, std::string& error) {
    if (!WriteBytes(scene_ / (multiSensor ? "M.txt" : "S.txt"), description, error)) {
        return false;
    }
    if (!multiSensor) {
        return true;
    }
    sensors_.clear();
    std::string text;
    Json::Value settings;
    if (!ReadText(StagingFolder() / "Vek" / "Settings.json", text) ||
        !utility::ParseJsonFileText(text, settings)) {
        return true;
    }
    const Json::Value* layout = LayoutOf(settings);
    if (layout == nullptr || !layout->isObject()) {
        return true;
    }
    const Json::Value* mainId = Member(*layout, "main_sensor_id");
    const std::string mainSensorId = mainId && mainId->isString() ? mainId->asString() : std::string();
    if (mainSensorId.empty()) {
        return true;
    }
    if (const Json::Value* assists = Member(*layout, "assist_sensor"); assists && assists->isArray()) {
        for (const Json::Value& assist : *assists) {
            const Json::Value* id = Member(assist, "sensor_id");
            const Json::Value* row = Member(assist, "row_index");
            const Json::Value* column = Member(assist, "column_index");
            // An entry that names no sensor, or no place, is left out.
            if (!id || !id->isString() || !row || !row->isIntegral() || !column || !column->isIntegral()) {
                continue;
            }
            if (!IsSafeSensorId(id->asString())) {
                error = "the layout's sensor id \"" + id->asString() + "\" is no folder name";
                return false;
            }
            sensors_[id->asString()] = {row->asInt64(), column->asInt64(), false};
        }
    }
    const Json::Value* master = Member(*layout, "master_info");
    const Json::Value* masterId = master ? Member(*master, "device_id") : nullptr;
    if (masterId && masterId->isString()) {
        if (!IsSafeSensorId(masterId->asString())) {
            error = "the layout's device id \"" + masterId->asString() + "\" is no folder name";
            return false;
        }
        sensors_[masterId->asString()] = {0, 0, true};
    }
    for (const auto& sensor : sensors_) {
        const std::string& id = sensor.first;
        const ExportSensorInfo& info = sensor.second;
        if (info.main) {
            const fs::path folder = StagingFolder() / "master";
            if (CopyTemplate("master", folder)) {
                RewriteJson(folder / "Data/Vek/Settings.json",
                            [&](Json::Value& value) { value["group_id"] = mainSensorId; });
                RewriteJson(folder / "Data/Vek/DeviceInfo.json",
                            [&](Json::Value& value) { value["device_id"] = id; });
            }
            continue;
        }
        const fs::path folder = StagingFolder() / id;
        if (!CopyTemplate("assist", folder)) {
            continue;
        }
        RewriteJson(folder / "Data/Vek/Settings.json", [&](Json::Value& value) {
            if (Json::Value* sensorLayout = LayoutOf(value)) {
                (*sensorLayout)["main_sensor_id"] = mainSensorId;
                (*sensorLayout)["row_index"] = static_cast<Json::Int64>(info.row_index);
                (*sensorLayout)["column_index"] = static_cast<Json::Int64>(info.column_index);
            }
        });
        RewriteJson(folder / "Data/Vek/DeviceInfo.json", [&](Json::Value& value) {
            value["device_id"] = id;
            value["device_ser_num"] = model_;
        });
        std::error_code code;
        if (fs::is_regular_file(folder / "Vek.exe", code)) {
            fs::rename(folder / "Vek.exe", folder / (id + ".exe"), code);
        }
    }
    return true;
}

bool EmulatorSceneWriter::Pack(const std::atomic<bool>* cancel, const std::function<void(int)>& progress,
                               std::string& error) {
    const fs::path staging = StagingFolder();
    std::error_code code;
    std::vector<std::pair<fs::path, std::string>> files;
    std::vector<std::string> folders;
    std::uintmax_t total = 0;
    for (auto it = fs::recursive_directory_iterator(staging, code);
         !code && it != fs::recursive_directory_iterator(); it.increment(code)) {
        const std::string entry = "Data/" + it->path().lexically_relative(staging).generic_string();
        if (it->is_symlink(code)) {
            continue;
        }
        if (it->is_directory(code)) {
            folders.push_back(entry + "/");
        } else if (it->is_regular_file(code)) {
            total += it->file_size(code);
            files.emplace_back(it->path(), entry);
        }
    }
    if (code) {
        error = "cannot list the staging folder: " + code.message();
        return false;
    }
    const fs::path partial = ArchivePath().string() + ".part";
    bool written = false;
    try {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot write " + partial.string();
            return false;
        }
        Poco::Zip::Compress zip(out, true);
        const Poco::DateTime now;
        zip.addDirectory(Poco::Path("Data/"), now);
        for (const std::string& folder : folders) {
            zip.addDirectory(Poco::Path(folder, Poco::Path::PATH_UNIX), now);
        }
        std::uintmax_t done = 0;
        for (const auto& [path, entry] : files) {
            if (cancel && *cancel) {
                error = "the export was cancelled";
                break;
            }
            zip.addFile(Poco::Path(path.string()), Poco::Path(entry, Poco::Path::PATH_UNIX),
                        Poco::Zip::ZipCommon::CM_DEFLATE, Poco::Zip::ZipCommon::CL_NORMAL);
            done += fs::file_size(path, code);
            if (progress) {
                progress(total == 0 ? 1000 : static_cast<int>(done * 1000 / total));
            }
        }
        zip.close();
        out.close();
        written = error.empty() && static_cast<bool>(out);
    } catch (const std::exception& e) {
        error = std::string("the archive was not written: ") + e.what();
    }
    if (written) {
        // Checked the way the emulator launcher reads it.
        std::ifstream in(partial, std::ios::binary);
        std::string why;
        const auto entries = emulator::ReadArchiveEntries(in, why);
        if (!entries || !emulator::PlanExtraction(*entries, why) ||
            entries->size() != files.size() + folders.size() + 1) {
            error = "the written archive does not read back: " + why;
            written = false;
        }
    }
    if (!written) {
        fs::remove(partial, code);
        if (error.empty()) {
            error = "the archive was not written";
        }
        return false;
    }
    fs::rename(partial, ArchivePath(), code);
    if (code) {
        error = "cannot name the archive: " + code.message();
        fs::remove(partial, code);
        return false;
    }
    fs::remove_all(staging, code);
    return true;
}

}  // namespace Quorvane::scene
