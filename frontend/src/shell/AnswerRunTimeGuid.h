#pragma once

#include <string>
#include <string_view>

namespace Quorvane::logic {

// The "run_time_guid" member of a JSON object text's outermost level, found
// without building the tree: for an answer too long to parse, so that the
// command waiting for it still learns why nothing comes of it. Members of
// nested objects and text inside strings are passed over. Empty when the
// text is no object, holds no such member at its outer level, or its value
// is no plain string (escapes included: run-time GUIDs hold none).
std::string AnswerRunTimeGuid(std::string_view text);

}  // namespace Quorvane::logic
