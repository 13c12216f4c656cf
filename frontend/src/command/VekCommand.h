#pragma once

#include "command/Command.h"
#include "command/CommandObjectType.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quorvane::command {

// Base of every desktop command: the envelope, which of the two command
// threads still has work for it, the trace of its steps, the backend's reply
// and the completion callback through which the command manager follows it.
// A command is held by shared ownership and handed between the logic thread
// and the GUI thread through queues; only one thread works on it at a time.
class VekCommand : public cmd::Command {
public:
    using CommandState = CommandObjectType::CommandState;
    using CmdNetType = CommandObjectType::CmdNetType;
    using Clock = std::chrono::steady_clock;

    // What the completion callback receives (a copy).
    struct ResultInfo {
        bool send_status = true;
        std::vector<CommandState> steps{CommandObjectType::CREATED};
    };
    using FinishCallback = std::function<void(ResultInfo)>;

    ~VekCommand() override;

    // GUI thread: applies the result to models and views.
    virtual void UpdateUI();
    // Logic thread: writes the request, then reads the reply once it is complete.
    virtual void RunLogic();

    virtual bool IsNeedUpdateUI() const;
    virtual void SetNeedUpdateUI(bool need);
    virtual void FinishUpdateUI();
    virtual bool IsNeedRunLogic() const;
    virtual void SetNeedRunLogic(bool need);
    virtual void FinishRunLogic();

    CmdNetType GetNetType() const { return net_type_; }

    // The trace, the send status and the reply change only under the reply mutex.
    void AppendStep(CommandState state);
    void SetSendStatus(bool sent);
    ResultInfo GetResultInfo() const;
    std::vector<CommandState> GetSteps() const;
    CommandState GetLastStep() const;
    bool HasStep(CommandState state) const;
    void SetReplyText(std::shared_ptr<std::string> reply);
    // The result's text with the tree its receiver parsed it into, so that
    // the logic step reads the tree instead of parsing the text again.
    void SetReplyText(std::shared_ptr<std::string> reply, std::shared_ptr<Json::Value> parsed);
    std::shared_ptr<std::string> GetReplyText() const;

    void SetFinishCallback(FinishCallback callback);
    bool HasFinishCallback() const;
    // Calls the completion callback, if any, with a copy of the result record.
    void CallFinishCallback();

    // A command that cannot succeed any more (an error answer, a time-out):
    // no further work on either thread, its trace ends with FINISHED and the
    // command manager reports it as failed. Returns false when it had ended already.
    bool EndAsFailed(const std::string& reason);
    // Also set when the backend's result carries an error of a level above 0.
    bool IsFailed() const;
    std::string GetFailureText() const;

    // When the request went out or the last answer arrived (its creation
    // before that); the command manager's watch measures silence from it.
    Clock::time_point GetLastProgress() const;

    // The longest result text this command reads; a longer one reaches it
    // unparsed, so that it can say why nothing came of it.
    virtual std::size_t MaxAnswerBytes() const;

protected:
    VekCommand(std::string guid, std::int32_t group, std::string name, std::string description);

    void SetNetType(CmdNetType type) { net_type_ = type; }

    // RunLogic of a request command: sends the request when nothing has gone
    // out yet; once both the status answer and the result are there, hands
    // the parsed result to readResult (not called when it does not parse)
    // and passes the command on to the GUI thread. Appends LOGIC_FINISH.
    void RunRequestLogic(const std::function<void(const Json::Value& result)>& readResult);
    // RunLogic of a command made for a publication: reads the publication
    // once it is there and passes the command on to the GUI thread.
    void RunPublicationLogic(const std::function<void(const std::string& publication)>& readPublication);
    // UpdateUI's last step.
    void FinishUI();

private:
    void MarkFailed(const std::string& reason);

    std::atomic<bool> need_update_ui_{false};
    std::atomic<bool> need_run_logic_{false};
    CmdNetType net_type_ = CommandObjectType::INTERNAL;

    mutable std::mutex reply_mutex_;
    FinishCallback callback_;
    ResultInfo result_;
    std::shared_ptr<std::string> reply_;
    std::shared_ptr<Json::Value> reply_parsed_;
    bool failed_ = false;
    std::string failure_text_;
    Clock::time_point last_progress_ = Clock::now();
};

}  // namespace Quorvane::command
