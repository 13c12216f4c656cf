#pragma once

// Pieces the command families' GUI steps share: the hub, the walk of a
// reply's "models" array and the rules they apply after it.

#include "command/CommandObjectType.h"
#include "common/utility/JsonText.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace Quorvane::ui {
class UISignalsAndSlots;
}

namespace Quorvane::command {

class IProjectImage;

// A member of an object; null when absent or when the value is no object.
const Json::Value* FindMember(const Json::Value& value, const char* key);

// The hub while it runs, else null.
ui::UISignalsAndSlots* Hub();

// The most elements of one "models" array that a step applies.
constexpr std::size_t kMaxWalkedModels = 256;

struct ModelWalkOptions {
    // UpdataFilterDataSetting instead of UpdateScanSetting.
    bool filter_signal = false;
    // Elements apply only while the project image has a current job.
    bool needs_current_job = false;
    // ShowToolPrimitives under the primitive rule after each model applied.
    bool primitive_rule_each = false;
};

// Applies each element of a "models" array to the scan model of its "guid"
// (ConvertFromJsonValue, then UpdateParameterToModel) and names it in the
// hub signal; elements without a string "guid", of unknown models or that
// their model rejects are skipped. Without the scan models registered
// nothing is applied. The number of models applied.
std::size_t WalkScanModels(const std::string& commandName, const Json::Value& models,
                           const ModelWalkOptions& options = {});

// The job changed on the sensor: the project is no longer saved, SensorParamChanged.
void MarkSensorParamChanged();

// Tool primitives show when the job state is not 3 and the scan mode is 1
// or 2 (false without the scan models).
bool ToolPrimitivesShown();
void EmitShowToolPrimitives();

// Applies an object to the project's profile-display switches; emits
// UpdateProfileShowControlInfo when they took it.
bool ApplyProfileShowControl(const Json::Value& value);

// The JSON text held by a reply's text member, parsed; false (with a log
// line naming the member) when the member is absent, not a string, does not
// parse or, when an object is asked for, is no JSON object.
bool ParseTextMember(const std::string& commandName, const Json::Value& reply, const char* key,
                     Json::Value& parsed, bool objectOnly = true,
                     std::size_t maxBytes = utility::kMaxJsonTextBytes);

// The project's tool list as the panels show it: sorted by show index
// (equal indexes in no defined order), the fourth text empty, the state
// kept or cleared.
std::vector<CommandObjectType::ToolInfo> SortedToolList(IProjectImage& project, bool keepState);

// Notes on the GUI thread whether the project image now holds a current job
// (the logic thread's batches read the note, never the project).
void NoteCurrentJob();

// The reply text parsed as an object; false when there is none, it does not
// parse or it is longer than maxBytes.
bool ParseReply(const std::string* text, Json::Value& parsed,
                std::size_t maxBytes = utility::kMaxJsonTextBytes);

}  // namespace Quorvane::command
