/*
 * Gives Qt's run-time type table the names under which signal arguments are looked up, so that a
 * value can be copied into an event and handed to a slot on another thread. Nested command types
 * are first declared at global scope, which ties each C++ type to one full name at compile time.
 * RegisterHubMetaTypes then enters types at run time, most through RegisterWithAlias, which puts
 * two spellings on one type id. Qt's table is global to the process, so nothing is kept here and
 * no result is returned.
 */
#include "shell/MetaTypes.h"

#include "command/CommandObjectType.h"
#include "command/DeviceListObject.h"
#include "command/FramePeriodInfo.h"
#include "command/FrameProfileDataInfo.h"
#include "command/ImageBufferObject.h"
#include "command/NetWorkObject.h"
#include "command/PrimitiveObject.h"
#include "command/StatusStaticsObject.h"
#include "command/SystemRealTimeInfo.h"
#include "command/UpgradeRequestResponse.h"
#include "common/desktop/ErrorObject.h"
#include "shell/ConnectState.h"
#include "shell/UISignalsAndSlots.h"

#include <QMetaType>
#include <QString>
#include <QVector>

#include <cstdint>
#include <vector>

// These stand outside the namespace because the macro specialises a Qt template that lives at
// global scope. They also come before the function below, since a specialisation must be seen
// before its first use. The text in the brackets becomes the type's name in Qt, hence the full
// qualification.
Q_DECLARE_METATYPE(Quorvane::command::CommandObjectType::CmdInfo)
Q_DECLARE_METATYPE(Quorvane::command::CommandObjectType::CmdMonitorMetaInfo)
Q_DECLARE_METATYPE(Quorvane::command::CommandObjectType::CaptureCmdInfo)
Q_DECLARE_METATYPE(Quorvane::command::CommandObjectType::CmdNetType)
Q_DECLARE_METATYPE(Quorvane::command::CommandObjectType::ToolInfo)
Q_DECLARE_METATYPE(Quorvane::command::CommandObjectType::CommandState)
Q_DECLARE_METATYPE(Quorvane::command::CommandObjectType::CommandSyncInfo)

namespace Quorvane::ui {

namespace {

// T must be complete and have a public default constructor, copy constructor and destructor,
// because Qt stores functions that create, copy and destroy it.
template <class T>
void RegisterWithAlias(const char* qualified, const char* alias) {
    // Registering a type Qt already knows returns its existing id, so a repeated call adds no
    // second type.
    const int id = qRegisterMetaType<T>(qualified);
    // The alias leads to the same id, so a signal written with either spelling carries the same
    // type.
    QMetaType::registerTypedef(alias, id);
}

}  // namespace

// Qt compares names as text and the compiler does not check these strings against T. A misspelt
// one still builds, and shows only at run time, when a queued connection reports that it cannot
// queue the argument.
void RegisterHubMetaTypes() {
    // Code inside Quorvane can write port::CommuStatusObject::ConnectState in a signal, and moc
    // records that text as written. The alias makes it resolve to the id of the fully qualified
    // name.
    RegisterWithAlias<port::CommuStatusObject::ConnectState>(
        "Quorvane::port::CommuStatusObject::ConnectState", "port::CommuStatusObject::ConnectState");
    RegisterWithAlias<command::CommandObjectType::CmdInfo>("Quorvane::command::CommandObjectType::CmdInfo",
                                                           "command::CommandObjectType::CmdInfo");
    RegisterWithAlias<command::CommandObjectType::CmdNetType>(
        "Quorvane::command::CommandObjectType::CmdNetType", "command::CommandObjectType::CmdNetType");
    RegisterWithAlias<command::CommandObjectType::ToolInfo>("Quorvane::command::CommandObjectType::ToolInfo",
                                                            "command::CommandObjectType::ToolInfo");
    RegisterWithAlias<command::CommandObjectType::CommandState>(
        "Quorvane::command::CommandObjectType::CommandState", "command::CommandObjectType::CommandState");
    RegisterWithAlias<command::CommandObjectType::CmdMonitorMetaInfo>(
        "Quorvane::command::CommandObjectType::CmdMonitorMetaInfo",
        "command::CommandObjectType::CmdMonitorMetaInfo");
    RegisterWithAlias<command::CommandObjectType::CaptureCmdInfo>(
        "Quorvane::command::CommandObjectType::CaptureCmdInfo", "command::CommandObjectType::CaptureCmdInfo");
    // The monitor's signals carry lists of them.
    qRegisterMetaType<QVector<command::CommandObjectType::CmdInfo>>(
        "QVector<command::CommandObjectType::CmdInfo>");
    // Only the short spelling is given here: Qt composes the list's full name from the element's
    // declared one.
    qRegisterMetaType<QVector<command::CommandObjectType::CmdMonitorMetaInfo>>(
        "QVector<command::CommandObjectType::CmdMonitorMetaInfo>");
    qRegisterMetaType<QVector<command::CommandObjectType::CaptureCmdInfo>>(
        "QVector<command::CommandObjectType::CaptureCmdInfo>");
    RegisterWithAlias<command::CommandObjectType::CommandSyncInfo>(
        "Quorvane::command::CommandObjectType::CommandSyncInfo",
        "command::CommandObjectType::CommandSyncInfo");
    RegisterWithAlias<error::ErrorObject>("Quorvane::error::ErrorObject", "error::ErrorObject");
    RegisterWithAlias<command::UpgradeRequestResponse>("Quorvane::command::UpgradeRequestResponse",
                                                       "command::UpgradeRequestResponse");
    // Copying this argument for a queued call copies the pointer, not the profile data, so sender
    // and receiver share one object.
    RegisterWithAlias<std::shared_ptr<command::FrameProfileDataInfo>>(
        "std::shared_ptr<Quorvane::command::FrameProfileDataInfo>",
        "std::shared_ptr<command::FrameProfileDataInfo>");
    RegisterWithAlias<command::ImageBufferObject>("Quorvane::command::ImageBufferObject",
                                                  "command::ImageBufferObject");
    RegisterWithAlias<project::DeviceListObject>("Quorvane::project::DeviceListObject",
                                                 "project::DeviceListObject");
    RegisterWithAlias<NetWork::NetWorkObject>("Quorvane::NetWork::NetWorkObject", "NetWork::NetWorkObject");
    RegisterWithAlias<command::SystemRealTimeInfo>("Quorvane::command::SystemRealTimeInfo",
                                                   "command::SystemRealTimeInfo");
    RegisterWithAlias<staticstics::TrackStaticsObject>("Quorvane::staticstics::TrackStaticsObject",
                                                       "staticstics::TrackStaticsObject");
    RegisterWithAlias<staticstics::StatusStaticsObject>("Quorvane::staticstics::StatusStaticsObject",
                                                        "staticstics::StatusStaticsObject");
    RegisterWithAlias<primitive::PrimitiveObject>("Quorvane::primitive::PrimitiveObject",
                                                  "primitive::PrimitiveObject");
    RegisterWithAlias<std::shared_ptr<command::FramePeriodInfo>>(
        "std::shared_ptr<Quorvane::command::FramePeriodInfo>", "std::shared_ptr<command::FramePeriodInfo>");
    RegisterWithAlias<command::DebugExternalSignalPulseTypePtr>(
        "Quorvane::command::DebugExternalSignalPulseTypePtr", "DebugExternalSignalPulseTypePtr");
    // A container needs its own entry, as the element's alias is not applied inside a longer name.
    RegisterWithAlias<std::vector<command::DebugExternalSignalPulseTypePtr>>(
        "std::vector<Quorvane::command::DebugExternalSignalPulseTypePtr>",
        "std::vector<DebugExternalSignalPulseTypePtr>");
    // The 3-D view's data sets, by the names the panels' queued connections use.
    RegisterWithAlias<std::shared_ptr<visual::PointCloudDataSet>>(
        "std::shared_ptr<Quorvane::visual::PointCloudDataSet>", "VisualPointCloudDataSetType");
    RegisterWithAlias<std::shared_ptr<visual::PointToolReGenPointCloudDataSet>>(
        "std::shared_ptr<Quorvane::visual::PointToolReGenPointCloudDataSet>",
        "VisualPcToolReGenPointCloudDataSetType");
    // The alias has the element's short name within the vector, since the whole text must match.
    RegisterWithAlias<std::vector<std::shared_ptr<visual::PointToolReGenPointCloudDataSet>>>(
        "std::vector<std::shared_ptr<Quorvane::visual::PointToolReGenPointCloudDataSet>>",
        "std::vector<VisualPcToolReGenPointCloudDataSetType>");
    // Sequential containers also get Qt's converter to QSequentialIterable here.
    qRegisterMetaType<std::vector<QString>>("std::vector<QString>");
    // Qt's own name for this vector depends on which built-in integer std::uint64_t is on the
    // platform, so it is asked for instead of written out. qMetaTypeId registers the type first,
    // so typeName has a name to return.
    RegisterWithAlias<std::vector<std::uint64_t>>(
        QMetaType::typeName(qMetaTypeId<std::vector<std::uint64_t>>()), "std::vector<uint64_t>");
    // Qt has the underlying integers built in under other names; this and the next line add the
    // spellings size_t and uint64_t for them.
    qRegisterMetaType<size_t>("size_t");
    qRegisterMetaType<std::uint64_t>("uint64_t");
}

}  // namespace Quorvane::ui
