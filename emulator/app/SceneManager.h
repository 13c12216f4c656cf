#pragma once

// The launcher's working module: the table of imported scenes, their import
// and removal, the unpacking of the scene to run and the run of its programs.
// It belongs to the GUI thread; the panel hands the file work of import and
// unpacking to a worker with copies of the paths.

#include "common/utility/Module.h"
#include "emulator/app/EmulatorOptions.h"
#include "emulator/scene/AssistSensorIds.h"
#include "emulator/scene/SceneTable.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace Quorvane::emulator {
class SceneRunner;
}

namespace Quorvane::ui {

class SceneManager : public QObject, public utility::Module<SceneManager> {
    Q_OBJECT

public:
    ~SceneManager() override;

    const EmulatorOptions& Options() const { return options_; }
    std::string SceneRoot() const;

    void ScanScenes();
    emulator::SceneTable Table() const { return table_; }
    void EraseScene(const std::string& name) { table_.erase(name); }

    std::string BaseFolder() const { return options_.base_folder.toStdString(); }
    std::string ArchivePath(const std::string& name, const std::string& model) const;
    bool RemoveScene(const std::string& name) const;
    emulator::AssistSensorIds ReadAssistSensorIds() const;

    // Starts the programs for the assist sensors last read; the earlier run stops first.
    void StartPrograms(const std::vector<std::string>& assistIds);
    const std::vector<std::string>& AssistSensors() const { return assist_ids_; }
    emulator::SceneRunner& Runner() { return *runner_; }

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    friend class utility::Module<SceneManager>;
    SceneManager();

    EmulatorOptions options_;
    emulator::SceneTable table_;
    std::vector<std::string> assist_ids_;
    std::unique_ptr<emulator::SceneRunner> runner_;
};

}  // namespace Quorvane::ui
