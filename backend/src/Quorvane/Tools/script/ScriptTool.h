#pragma once

#include "Quorvane/Tools/framework/CommonScriptTool.h"
#include "Quorvane/Tools/script/LuaScriptInvokerBase.h"
#include "Quorvane/Tools/script/ScriptLogLimiter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::parameter {
class DoubleValueParameter;
}

namespace Quorvane::tools {

// The Lua script tool: every frame it runs its script, which reads the
// decisions and corrected values of the tools before it in the job and
// writes the tool's script outputs (output 0 is their count, outputs 1 to
// N the values). The script's functions, in the Lua table "ScriptTool",
// act on the tool whose script calls them.
class ScriptTool : public CommonScriptTool {
public:
    static constexpr ToolType kToolType = 93;
    // More outputs than this are refused: each is a parameter the desktop
    // program shows and the job stores.
    static constexpr std::int32_t kMaxOutputCount = 256;
    static const char* const kDefaultScript;

    ScriptTool(const std::string& typeGuid, const std::string& runTimeGuid);
    ~ScriptTool() override;

    void InitTool() override;
    // Also copies the script: a duplicated script tool runs the same text.
    void CopyTo(const std::shared_ptr<Tool>& target) const override;
    // Brings the script outputs to exactly 1 to N for the count N in output
    // 0; a count below 0 or above kMaxOutputCount is refused and set back to
    // the outputs present.
    void CacheParamers() override;
    using CommonScriptTool::Vek;
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;

    // One frame: outputs reset, the script run; 0 when it ran, 2 when the
    // text is empty or failed to compile or run, or a limit was exceeded.
    std::int32_t RunScriptSetOutputResult();

    // The natives behind the Lua functions. Tool index: position in the
    // default job's run order, readable only before this tool.
    // -1 no such output or not usable; 0 valid and outside its limits; 1
    // valid and inside; 2 no valid value; 3 out of range.
    std::int8_t GetMeasurementDecision(std::uint32_t toolIndex, std::uint32_t outputIndex) const;
    // The corrected value of a valid output, else NaN.
    double GetMeasurementValue(std::uint32_t toolIndex, std::uint32_t outputIndex) const;
    // Writes script output `outputIndex` (output parameter outputIndex + 1).
    void SetOutputAt(std::uint32_t outputIndex, double value, std::uint8_t decision);

    LuaScriptInvokerBase& Invoker() { return invoker_; }

private:
    std::shared_ptr<parameter::DoubleValueParameter> ReadableValue(std::uint32_t toolIndex,
                                                                   std::uint32_t outputIndex) const;
    void ResetScriptOutputs();
    void LogScriptProblem(const std::string& what);
    void LogScriptPrint(const std::string& text);

    LuaScriptInvokerBase invoker_;
    ScriptLogLimiter problem_log_;
    ScriptLogLimiter print_log_;
    // The default job's tools before this one, taken at the start of the
    // frame's run and let go at its end.
    std::vector<std::shared_ptr<Tool>> readable_tools_;
};

}  // namespace Quorvane::tools
