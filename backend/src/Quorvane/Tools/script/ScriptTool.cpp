/*
 * Runs a Lua script once per frame and turns its findings into the tool's output parameters. `Vek`
 * leads to `RunScriptSetOutputResult`, which resets the outputs, collects the tools the script may
 * read in `readable_tools_` and drives `invoker_` through loading and calling. The running script
 * calls back through the Lua natives into `GetMeasurementDecision`, `GetMeasurementValue` and
 * `SetOutputAt`, which work on that list and on the output map. `CacheParamers` has to match the
 * map to the requested count beforehand, as `SetOutputAt` drops writes to outputs that do not
 * exist.
 */
#include "Quorvane/Tools/script/ScriptTool.h"

#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/Tools/script/LuaBinding.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ParameterFactory.h"
#include "Quorvane/parameter/ValueParameter.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::tools {

using parameter::DoubleValueParameter;
using parameter::Int32ValueParameter;
using parameter::StringScriptValueParameter;

// Adds 10 to output 0 of the first readable tool and keeps its decision: a passing 5.0 becomes a
// passing 15.0. A decision of -1 skips the write, so the output stays reset, while 2 or 3 is
// handed on and makes `SetOutputAt` mark the output as not valid.
const char* const ScriptTool::kDefaultScript =
    "function CriptFN()\r\n"
    "   toolIndex = 0;\r\n"
    "   outputIndex  = 0;\r\n"
    "   toolDecision = ScriptTool.GetMeasurementDecision(toolIndex,outputIndex);\r\n"
    "   if toolDecision >= 0 then\r\n"
    "      measureValue = ScriptTool.GetMeasurementValue(toolIndex,outputIndex);\r\n"
    "      measureValue = measureValue+10;\r\n"
    "      ScriptTool.SetOutputAt(0, measureValue,toolDecision);\r\n"
    "   end\r\n"
    "end\r\n";

namespace {

constexpr lua_Integer kIndexMaximum = std::numeric_limits<std::uint32_t>::max();
// A printed line longer than this is cut in the log.
constexpr std::size_t kPrintedLineLength = 512;

// The tool's address travels as the closure's first upvalue, so several script tools can share
// these functions and each call still reaches its own tool.
ScriptTool& CallingTool(lua_State* state) {
    return *static_cast<ScriptTool*>(lua_touserdata(state, lua_upvalueindex(1)));
}

// The three natives: arguments are checked first (a Lua error may jump out
// there), the C++ work runs in RunNative, the result is pushed last.

int LuaGetMeasurementDecision(lua_State* state) {
    ScriptTool& tool = CallingTool(state);
    const auto toolIndex = static_cast<std::uint32_t>(lua_binding::CheckUnsigned(state, 1, kIndexMaximum));
    const auto outputIndex = static_cast<std::uint32_t>(lua_binding::CheckUnsigned(state, 2, kIndexMaximum));
    std::int8_t decision = -1;
    lua_binding::NativeFailure failure;
    if (!lua_binding::RunNative([&] { decision = tool.GetMeasurementDecision(toolIndex, outputIndex); },
                                failure)) {
        return lua_binding::RaiseFailure(state, failure);
    }
    lua_pushinteger(state, decision);
    return 1;
}

int LuaGetMeasurementValue(lua_State* state) {
    ScriptTool& tool = CallingTool(state);
    const auto toolIndex = static_cast<std::uint32_t>(lua_binding::CheckUnsigned(state, 1, kIndexMaximum));
    const auto outputIndex = static_cast<std::uint32_t>(lua_binding::CheckUnsigned(state, 2, kIndexMaximum));
    double value = std::numeric_limits<double>::quiet_NaN();
    lua_binding::NativeFailure failure;
    if (!lua_binding::RunNative([&] { value = tool.GetMeasurementValue(toolIndex, outputIndex); }, failure)) {
        return lua_binding::RaiseFailure(state, failure);
    }
    lua_pushnumber(state, value);
    return 1;
}

int LuaSetOutputAt(lua_State* state) {
    ScriptTool& tool = CallingTool(state);
    const auto outputIndex = static_cast<std::uint32_t>(lua_binding::CheckUnsigned(state, 1, kIndexMaximum));
    const double value = lua_binding::CheckNumber(state, 2);
    // The bound 255 is checked before the cast, as 256 would otherwise wrap to 0 and read as a
    // plain failed decision.
    const auto decision = static_cast<std::uint8_t>(lua_binding::CheckUnsigned(state, 3, 255));
    lua_binding::NativeFailure failure;
    if (!lua_binding::RunNative([&] { tool.SetOutputAt(outputIndex, value, decision); }, failure)) {
        return lua_binding::RaiseFailure(state, failure);
    }
    return 0;
}

std::shared_ptr<DoubleValueParameter> ScriptOutputValue(const std::shared_ptr<parameter::Parameter>& output) {
    return std::dynamic_pointer_cast<DoubleValueParameter>(ParameterUtility::GetOutputValueParameter(output));
}

double& RawValue(DoubleValueParameter& value) { return std::get<1>(std::get<0>(value.Value())); }
std::tuple<bool, double>& CorrectedValue(DoubleValueParameter& value) { return std::get<2>(value.Value()); }

}  // namespace

ScriptTool::ScriptTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonScriptTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Script Tool");
    SetShowNameIdentify("Script Tool");
    invoker_.SetStaticClass({"ScriptTool",
                             {{"GetMeasurementDecision", LuaGetMeasurementDecision},
                              {"GetMeasurementValue", LuaGetMeasurementValue},
                              {"SetOutputAt", LuaSetOutputAt}},
                             this});
    invoker_.SetPrintSink([this](const std::string& text) { LogScriptPrint(text); });
}

ScriptTool::~ScriptTool() = default;

// Sets up the default script and matching outputs: the count 1 at key 0 and one value at key 1.
// The script takes the next free key, which is 0 when the map starts empty; the run looks for it
// there.
void ScriptTool::InitTool() {
    CommonScriptTool::InitTool();
    auto script = parameter::ParameterFactory::CreateParameterFromTypeT<StringScriptValueParameter>();
    script->Value() = kDefaultScript;
    script->SetScript(true);
    auto& scripts = GetScriptParameters();
    scripts[static_cast<std::uint32_t>(scripts.size())] = script;

    auto count = ParameterUtility::MakeScriptOutputCntParameter("Output");
    std::get<0>(count->Value()) = 1;
    count->SetValid(0);
    count->SetScript(true);
    count->SetActive(true);
    GetOutputParameters()[0] = count;
    GetOutputParameters()[1] = ParameterUtility::MakeScriptOutputParameter("Output");
}

void ScriptTool::CopyTo(const std::shared_ptr<Tool>& target) const {
    CommonScriptTool::CopyTo(target);
    // Copying onto itself must stop here, because the `clear` below would empty the very map being
    // copied from.
    if (!target || target.get() == this) {
        return;
    }
    auto& scripts = target->GetScriptParameters();
    scripts.clear();
    for (const auto& [index, script] : GetScriptParameters()) {
        auto copy = parameter::ParameterFactory::CreateParameterFromType(script->GetType());
        script->CopyTo(copy);
        scripts[index] = copy;
    }
}

void ScriptTool::CacheParamers() {
    CommonScriptTool::CacheParamers();
    auto& outputs = GetOutputParameters();
    const auto found = outputs.find(0);
    const auto count = found == outputs.end() ? nullptr : std::dynamic_pointer_cast<Int32ValueParameter>(found->second);
    if (!count) {
        return;
    }
    int& requested = std::get<0>(count->Value());
    if (requested < 0 || requested > kMaxOutputCount) {
        // One is subtracted for the count parameter at key 0: a map with keys 0 to 3 keeps the
        // count 3.
        const auto present = static_cast<int>(std::min<std::size_t>(outputs.size() - 1, kMaxOutputCount));
        spdlog::error("script tool \"{}\" ({}): output count {} refused (0 to {}), kept at {}", GetName(),
                      GetRunTimeGuid(), requested, kMaxOutputCount, present);
        requested = present;
    }
    outputs.erase(outputs.upper_bound(static_cast<std::uint32_t>(requested)), outputs.end());
    for (std::uint32_t index = 1; index <= static_cast<std::uint32_t>(requested); ++index) {
        // Indexing adds an empty entry where a key is missing, which is then filled; an output
        // that already holds a double value stays the same object.
        auto& output = outputs[index];
        if (!ScriptOutputValue(output)) {
            output = ParameterUtility::MakeScriptOutputParameter("Output");
        }
    }
}

// The script works from other tools' outputs, so the groups go unused. Setting 2 first keeps the
// previous frame's 0 from standing if an exception leaves the run early.
std::int32_t ScriptTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    SetResult(2);
    SetResult(RunScriptSetOutputResult());
    return GetResult();
}

std::int32_t ScriptTool::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    SetResult(2);
    SetResult(RunScriptSetOutputResult());
    return GetResult();
}

std::int32_t ScriptTool::RunScriptSetOutputResult() {
    // Resetting comes before the early returns, so that a missing or empty script also leaves no
    // values of the previous frame.
    ResetScriptOutputs();
    const auto found = GetScriptParameters().find(0);
    const auto script =
        found == GetScriptParameters().end() ? nullptr : std::dynamic_pointer_cast<StringScriptValueParameter>(found->second);
    if (!script) {
        return 2;
    }
    CachedScript() = script->Value();
    if (CachedScript().empty()) {
        return 2;
    }

    // The tools this run may read: those before this one in the run order,
    // where the job puts every script tool after all the others.
    auto tools = ToolJobAccess::GetDefaultJobTools();
    // Moves script tools to the end and keeps the order within both parts: S1, A, S2, B becomes A,
    // B, S1, S2, so S2 reads A, B and S1 as 0 to 2. Null entries stay in the first part and still
    // take up an index.
    std::stable_partition(tools.begin(), tools.end(),
                          [](const auto& tool) { return !tool || tool->GetToolClassify() != ClassifyScript; });
    // A tool that is not in the default job gets an empty list instead of every tool, so its reads
    // yield -1 or NaN.
    const auto self = std::find_if(tools.begin(), tools.end(), [this](const auto& tool) { return tool.get() == this; });
    tools.erase(self == tools.end() ? tools.begin() : self, tools.end());
    readable_tools_ = std::move(tools);
    // Clears the list on every way out, exceptions included; holding it longer would keep tools
    // alive that the job has dropped.
    struct ReleaseAtEnd {
        std::vector<std::shared_ptr<Tool>>& tools;
        ~ReleaseAtEnd() { tools.clear(); }
    } release{readable_tools_};

    invoker_.BeginRun();
    // Each stage needs the one before it, so the first failure ends the run. The text is loaded
    // again in each frame, which lets an edited script take effect.
    if (invoker_.RunScript(CachedScript()) && invoker_.InitScriptFN() && invoker_.CallScript()) {
        return 0;
    }
    LogScriptProblem(invoker_.LastError());
    if (invoker_.LimitExceeded()) {
        // What the script left behind may hold the memory it ran out of.
        invoker_.CloseLuaState();
    }
    // A failed run reports nothing as measured.
    ResetScriptOutputs();
    return 2;
}

void ScriptTool::ResetScriptOutputs() {
    for (auto& output : GetOutputParameters()) {
        if (output.first == 0) {
            continue;
        }
        if (const auto value = ScriptOutputValue(output.second)) {
            RawValue(*value) = 0.0;
            std::get<1>(CorrectedValue(*value)) = 0.0;
            value->SetValid(1);
            value->SetQualified(false);
        }
    }
}

// Turns each reason for an unreadable output into null, so callers have one case to handle.
// `outputIndex` is the key in the tool's output map: a script tool's first value is 1 here, though
// `SetOutputAt` calls it 0.
std::shared_ptr<DoubleValueParameter> ScriptTool::ReadableValue(std::uint32_t toolIndex,
                                                                std::uint32_t outputIndex) const {
    if (toolIndex >= readable_tools_.size()) {
        return nullptr;
    }
    const auto& tool = readable_tools_[toolIndex];
    // A disabled tool did not run: its outputs are an older frame's.
    if (!tool || tool->GetState() == 0) {
        return nullptr;
    }
    const auto found = tool->GetOutputParameters().find(outputIndex);
    if (found == tool->GetOutputParameters().end()) {
        return nullptr;
    }
    auto value = ScriptOutputValue(found->second);
    if (!value || !value->IsActive()) {
        return nullptr;
    }
    return value;
}

std::int8_t ScriptTool::GetMeasurementDecision(std::uint32_t toolIndex, std::uint32_t outputIndex) const {
    const auto value = ReadableValue(toolIndex, outputIndex);
    if (!value) {
        return -1;
    }
    // `IsQualified` counts for valid values alone; statuses 1 and 2 move up to 2 and 3 to stay
    // apart from the failed and passed codes 0 and 1.
    switch (value->GetValid()) {
        case 0:
            return value->IsQualified() ? 1 : 0;
        case 1:
            return 2;
        case 2:
            return 3;
        default:
            return -1;
    }
}

double ScriptTool::GetMeasurementValue(std::uint32_t toolIndex, std::uint32_t outputIndex) const {
    const auto value = ReadableValue(toolIndex, outputIndex);
    if (!value || value->GetValid() != 0) {
        // NaN survives arithmetic, so a script that ignores the decision still ends in an invalid
        // output: NaN + 10 is NaN, and `SetOutputAt` gives that status 1.
        return std::numeric_limits<double>::quiet_NaN();
    }
    return std::get<1>(CorrectedValue(*value));
}

void ScriptTool::SetOutputAt(std::uint32_t outputIndex, double value, std::uint8_t decision) {
    // Widened first, as 0xFFFFFFFF + 1 would wrap to 0 in 32 bits and hit the count parameter.
    const std::uint64_t index = static_cast<std::uint64_t>(outputIndex) + 1;
    auto& outputs = GetOutputParameters();
    if (index >= outputs.size()) {
        return;
    }
    const auto found = outputs.find(static_cast<std::uint32_t>(index));
    const auto output = found == outputs.end() ? nullptr : ScriptOutputValue(found->second);
    if (!output) {
        return;
    }
    // A decision of 2 or more carries no number: the stored one stays as it was, 0.0 if this run
    // has not written it before.
    if (decision > 1) {
        output->SetValid(1);
        output->SetQualified(false);
        return;
    }
    // No valid value is ever qualified; an infinite one is out of range.
    const std::uint8_t status = std::isnan(value) ? 1 : (std::isinf(value) ? 2 : 0);
    RawValue(*output) = value;
    CorrectedValue(*output) = std::make_tuple(true, value);
    output->SetValid(status);
    output->SetQualified(status == 0 && (decision & 1) != 0);
}

void ScriptTool::LogScriptProblem(const std::string& what) {
    std::uint64_t heldBack = 0;
    // Problems and prints have separate limiters, so a script that prints in each frame cannot use
    // up the interval in which its error would be logged.
    if (!problem_log_.Admit(ScriptLogLimiter::Clock::now(), heldBack)) {
        return;
    }
    if (heldBack == 0) {
        spdlog::warn("script tool \"{}\" ({}): {}", GetName(), GetRunTimeGuid(), what);
    } else {
        spdlog::warn("script tool \"{}\" ({}): {} ({} more such lines held back)", GetName(), GetRunTimeGuid(), what,
                     heldBack);
    }
}

void ScriptTool::LogScriptPrint(const std::string& text) {
    std::uint64_t heldBack = 0;
    if (!print_log_.Admit(ScriptLogLimiter::Clock::now(), heldBack)) {
        return;
    }
    spdlog::info("script tool \"{}\" prints: {}{}", GetName(), text.substr(0, kPrintedLineLength),
                 text.size() > kPrintedLineLength ? " ..." : "");
}

}  // namespace Quorvane::tools
