#include "Quorvane/Tools/script/LuaScriptInvokerBase.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

using Quorvane::tools::LuaScriptInvokerBase;

// 50 lines: globals at chunk level, an entry function with a loop, a few
// branches and string work, as a user's script might hold.
std::string FiftyLineScript() {
    std::string script =
        "limit_low = 1.5\n"
        "limit_high = 9.5\n"
        "offset = 0.25\n"
        "history = history or {}\n"
        "local function clamp(v, lo, hi)\n"
        "  if v < lo then return lo end\n"
        "  if v > hi then return hi end\n"
        "  return v\n"
        "end\n"
        "local function mean(t)\n"
        "  local sum = 0\n"
        "  for i = 1, #t do sum = sum + t[i] end\n"
        "  if #t == 0 then return 0 end\n"
        "  return sum / #t\n"
        "end\n"
        "function CriptFN()\n"
        "  local values = {}\n"
        "  for i = 1, 8 do\n"
        "    values[i] = math.sin(i * 0.5) * 4 + 5\n"
        "  end\n"
        "  local m = mean(values)\n"
        "  local c = clamp(m + offset, limit_low, limit_high)\n"
        "  history[#history % 16 + 1] = c\n"
        "  local label = string.format('%.3f', c)\n"
        "  if #label > 10 then\n"
        "    c = 0\n"
        "  end\n";
    for (int line = 0; line < 21; ++line) {
        script += "  c = c + " + std::to_string(line) + " * 0.001\n";
    }
    script += "  result = c\nend\n";
    return script;
}

void CompiledOnce(benchmark::State& state) {
    const std::string script = FiftyLineScript();
    LuaScriptInvokerBase invoker;
    for (auto _ : state) {
        invoker.BeginRun();
        if (!invoker.RunScript(script) || !invoker.InitScriptFN() || !invoker.CallScript()) {
            state.SkipWithError(invoker.LastError().c_str());
            break;
        }
    }
}
BENCHMARK(CompiledOnce);

void RecompiledEveryFrame(benchmark::State& state) {
    const std::string script = FiftyLineScript();
    LuaScriptInvokerBase invoker;
    for (auto _ : state) {
        invoker.BeginRun();
        try {
            invoker.RunLuaString(script);
        } catch (const std::runtime_error& error) {
            state.SkipWithError(error.what());
            break;
        }
        if (!invoker.InitScriptFN() || !invoker.CallScript()) {
            state.SkipWithError(invoker.LastError().c_str());
            break;
        }
    }
}
BENCHMARK(RecompiledEveryFrame);

}  // namespace

BENCHMARK_MAIN();
