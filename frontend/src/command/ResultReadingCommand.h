#pragma once

#include "command/VekCommand.h"

#include <cstdint>
#include <string>

namespace Quorvane::command {

// Exclusive request commands whose logic step reads the result.
class ResultReadingCommand : public VekCommand {
public:
    bool ConvertToJsonValue(Json::Value& value) const override;
    void RunLogic() override;
    // Whether the sensor's answer was read whole (logic thread, before the GUI step).
    bool ReplyRead() const { return reply_read_; }

protected:
    ResultReadingCommand(std::string guid, std::int32_t group, std::string name, std::string description);
    virtual void WriteRequestKeys(Json::Value& value) const = 0;
    // Fills the result members; false (nothing changed) when a member is
    // unreadable. Commands that read their reply in the GUI step keep this one.
    virtual bool ReadResult(const Json::Value& result);
    void ReadChecked(const Json::Value& result);
    // A GUI step's start: the step is marked, then the reply parsed (false:
    // none, or no JSON object).
    bool BeginResult(Json::Value& root);

    bool reply_read_ = false;
};

}  // namespace Quorvane::command
