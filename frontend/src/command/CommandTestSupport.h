#pragma once

// Test support of the desktop's command and shell tests: command classes a
// test registers under any GUID, and a recorder of the hub's signals.

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/VekCommand.h"
#include "common/desktop/TextUtility.h"
#include "shell/UISignalsAndSlots.h"

#include <json/value.h>

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quorvane::testing {

// A request command: sends its envelope, keeps the result's "project_info".
class TestRequestCommand : public command::VekCommand {
public:
    explicit TestRequestCommand(
        const std::string& guid,
        command::CommandObjectType::CmdNetType netType = command::CommandObjectType::NET_WRITE,
        std::int32_t group = 2)
        : VekCommand(guid, group, "TestRequestCmd", "TestRequestCmd") {
        SetNeedRunLogic(true);
        SetNetType(netType);
    }

    bool ConvertToJsonValue(Json::Value& value) const override {
        if (!VekCommand::ConvertToJsonValue(value)) {
            return false;
        }
        for (const std::string& key : extra_keys.getMemberNames()) {
            value[key] = extra_keys[key];
        }
        return true;
    }
    void RunLogic() override {
        if (throw_in_logic) {
            throw std::runtime_error("logic step of a test command");
        }
        RunRequestLogic([this](const Json::Value& result) {
            if (result["project_info"].isString()) {
                project_info = result["project_info"].asString();
            }
        });
    }
    void UpdateUI() override {
        if (throw_in_ui) {
            throw std::runtime_error("GUI step of a test command");
        }
        ++ui_runs;
        FinishUI();
    }
    void SetFlags(bool ui, bool logic) {
        SetNeedUpdateUI(ui);
        SetNeedRunLogic(logic);
    }

    // Request keys beside the envelope.
    Json::Value extra_keys{Json::objectValue};
    std::string project_info;
    std::atomic<int> ui_runs{0};
    bool throw_in_logic = false;
    bool throw_in_ui = false;
};

// Keeps every command made for a publication, in order of creation.
class PublicationLog {
public:
    static PublicationLog& Instance() {
        static PublicationLog log;
        return log;
    }
    void Add(const std::shared_ptr<command::VekCommand>& command) {
        std::lock_guard<std::mutex> lock(mutex_);
        commands_.push_back(command);
    }
    std::vector<std::shared_ptr<command::VekCommand>> Commands() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return commands_;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        commands_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<command::VekCommand>> commands_;
};

// A command made for a publication: reads it on the logic thread, finishes on the GUI thread.
class TestPublicationCommand : public command::VekCommand,
                               public std::enable_shared_from_this<TestPublicationCommand> {
public:
    explicit TestPublicationCommand(const std::string& guid) : VekCommand(guid, 0, "TestPublicationCmd", "") {
        SetNeedRunLogic(true);
        SetNetType(command::CommandObjectType::NET_READ);
    }
    void RunLogic() override {
        RunPublicationLogic([this](const std::string& publication) {
            publication_ = publication;
            logic_runs++;
        });
        if (IsNeedUpdateUI()) {
            PublicationLog::Instance().Add(shared_from_this());
        }
    }
    void UpdateUI() override {
        ++ui_runs;
        FinishUI();
    }
    std::string Publication() const { return publication_; }

    std::atomic<int> logic_runs{0};
    std::atomic<int> ui_runs{0};

private:
    std::string publication_;
};

// GUIDs the tests register their classes under.
inline const std::string kTestPublicationGuid = "87D80DA7-170C-4C45-A385-2DF1608430A1";
inline const std::string kProjectGetGuid = "08AC8F2C-C128-4DB7-B152-A86993B4CCC5";

inline void RegisterTestFamilies(command::CommandFactory& factory) {
    factory.RegisterCmd(kTestPublicationGuid,
                        command::CommandFactory::MakeCreator<TestPublicationCommand>(kTestPublicationGuid));
    factory.RegisterCmd(kProjectGetGuid,
                        command::CommandFactory::MakeCreator<TestRequestCommand>(kProjectGetGuid));
}

// Records the hub's connection, log and sync signals (direct connections:
// each is recorded on the thread that emits it).
class HubRecorder {
public:
    struct Connection {
        uint order;
        int state;
        QString text;
    };
    struct Sync {
        int type;
        QString text;
    };

    HubRecorder() {
        auto& hub = ui::UISignalsAndSlots::Instance();
        connections_.push_back(QObject::connect(
            &hub, &ui::UISignalsAndSlots::ConnectionStatusChanged, &hub,
            [this](uint order, port::CommuStatusObject::ConnectState state, const QString& text) {
                std::lock_guard<std::mutex> lock(mutex_);
                connection_changes_.push_back({order, state, text});
            },
            Qt::DirectConnection));
        connections_.push_back(QObject::connect(
            &hub, &ui::UISignalsAndSlots::ShowLogMessage, &hub,
            [this](const error::ErrorObject& record) {
                std::lock_guard<std::mutex> lock(mutex_);
                log_lines_.push_back({record.GetLevel(), record.GetText()});
            },
            Qt::DirectConnection));
        connections_.push_back(QObject::connect(
            &hub, &ui::UISignalsAndSlots::UpdateSyncInfo, &hub,
            [this](command::CommandObjectType::CommandSyncInfo type, const QString& text) {
                std::lock_guard<std::mutex> lock(mutex_);
                syncs_.push_back({type, text});
            },
            Qt::DirectConnection));
        connections_.push_back(QObject::connect(
            &hub, &ui::UISignalsAndSlots::LogMsg, &hub,
            [this](const QString& text) {
                std::lock_guard<std::mutex> lock(mutex_);
                messages_.push_back(text);
            },
            Qt::DirectConnection));
    }
    ~HubRecorder() {
        for (const auto& connection : connections_) {
            QObject::disconnect(connection);
        }
    }

    std::vector<Connection> ConnectionChanges() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return connection_changes_;
    }
    std::vector<std::pair<int, QString>> LogLines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return log_lines_;
    }
    std::vector<Sync> Syncs() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return syncs_;
    }
    std::vector<QString> Messages() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Connection> connection_changes_;
    std::vector<std::pair<int, QString>> log_lines_;
    std::vector<Sync> syncs_;
    std::vector<QString> messages_;
    std::vector<QMetaObject::Connection> connections_;
};

// Starts modules for one test and shuts down, in reverse order, those still running.
class ModuleScope {
public:
    template <class M, class... Args>
    void Start(Args&&... args) {
        M::StartUp(std::forward<Args>(args)...);
        stops_.push_back([] {
            if (M::IsStartedUp() && !M::IsDestroyed()) {
                M::ShutDown();
            }
        });
    }
    ~ModuleScope() {
        for (auto stop = stops_.rbegin(); stop != stops_.rend(); ++stop) {
            (*stop)();
        }
    }

private:
    std::vector<std::function<void()>> stops_;
};

}  // namespace Quorvane::testing
