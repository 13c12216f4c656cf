#pragma once

// Ties the tool the user works on to the tool panel's editors: builds its
// parameter, output, feature and block-data pages, keeps the job's tool
// list, tells the sensor the active tool, and owns the binding's modules
// (feature and block-data mapping, factory, registry). GUI thread only.

#include "command/CommandObjectType.h"
#include "common/utility/Module.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <map>
#include <memory>

namespace Quorvane::job {
class Job;
}
namespace Quorvane::tools {
class Tool;
}

namespace Quorvane::parameter2ui {

class MappingManipulatorBase {
public:
    virtual ~MappingManipulatorBase() = default;
    virtual void MappingJob(const std::shared_ptr<job::Job>& job) = 0;
    virtual void MappingJobToolOutput(const std::shared_ptr<job::Job>& job) = 0;
    virtual void MappingTool(const std::shared_ptr<tools::Tool>& tool) = 0;
    virtual void RemappingTool(const std::shared_ptr<tools::Tool>& tool) = 0;
};

class MappingManipulator : public QObject,
                           public MappingManipulatorBase,
                           public utility::Module<MappingManipulator> {
    Q_OBJECT

public:
    using ToolList = std::map<std::size_t, command::CommandObjectType::ToolInfo>;

    void MappingJob(const std::shared_ptr<job::Job>& job) override;
    void MappingJobToolOutput(const std::shared_ptr<job::Job>& job) override;
    void MappingTool(const std::shared_ptr<tools::Tool>& tool) override;
    void RemappingTool(const std::shared_ptr<tools::Tool>& tool) override;

    const ToolList& GetCurrentToolList() const { return current_tool_list_; }

public slots:
    void NotifyActiveToolRuntimeGuid(const QString& active_run_time_guid, bool send_cmd = true);
    void DestoryAllCmdInCmdManager();

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    friend class utility::Module<MappingManipulator>;
    MappingManipulator() = default;

    // Tools sharing an index all stay: a later one goes after the last index.
    void RebuildCurrentToolList(const std::shared_ptr<job::Job>& job);
    void BuildToolParameterUI(const std::shared_ptr<tools::Tool>& tool, bool refresh);
    void Map(const std::shared_ptr<tools::Tool>& tool, bool refresh);

    ToolList current_tool_list_;
};

}  // namespace Quorvane::parameter2ui
