/*
 * Exercises the script invoker from outside, with small Lua texts that probe the sandbox, the two
 * limits, the error texts, the reuse of compiled chunks and printing. RunFrame makes a complete
 * run and Holds then asserts a Lua condition in the state that run left behind. Holds starts a run
 * of its own, which clears the limit flags, so LimitExceeded has to be read before it.
 */
#include "Quorvane/Tools/script/LuaScriptInvokerBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quorvane::tools {
namespace {

class LuaScriptInvokerBaseTest : public ::testing::Test {
protected:
    // One run as the script tool makes it: chunk, entry function, call.
    bool RunFrame(const std::string& text) {
        invoker_.BeginRun();
        // The order matters: the chunk has to run first, because running it is what defines
        // CriptFN.
        return invoker_.RunScript(text) && invoker_.InitScriptFN() && invoker_.CallScript();
    }
    // Evaluates a check in the state the script runs in.
    bool Holds(const std::string& condition) {
        invoker_.BeginRun();
        try {
            // A condition that does not compile also throws and so counts as not holding.
            invoker_.RunLuaString("assert(" + condition + ")");
            return true;
        } catch (const std::runtime_error&) {
            return false;
        }
    }

    LuaScriptInvokerBase invoker_;
};

TEST_F(LuaScriptInvokerBaseTest, OnlyTheSafeLibrariesAreThere) {
    ASSERT_TRUE(RunFrame("function CriptFN() end"));
    const std::vector<std::string> absent = {"os",     "io",       "package",  "debug",
                                             "require", "dofile", "loadfile", "coroutine"};
    for (const auto& name : absent) {
        EXPECT_TRUE(Holds(name + " == nil")) << name;
    }
    EXPECT_TRUE(Holds("string.format('%d', 3) == '3' and math.floor(2.5) == 2"));
    EXPECT_TRUE(Holds("table.concat({1, 2}, ',') == '1,2' and utf8.char(72) == 'H'"));
    EXPECT_TRUE(Holds("load('return 1 + 1')() == 2"));
}

TEST_F(LuaScriptInvokerBaseTest, ScriptsReachingOutsideFail) {
    const std::vector<std::string> scripts = {
        "os.execute('touch escaped')",
        "io.open('/etc/passwd')",
        "require('os')",
        "dofile('/etc/passwd')",
        "loadfile('/etc/passwd')",
        "debug.getinfo(1)",
        // Precompiled chunks are refused by load.
        "assert(load(string.dump(function() return 1 end)))",
    };
    for (const auto& script : scripts) {
        EXPECT_FALSE(RunFrame(script)) << script;
        // These texts fail while the chunk itself runs, before any entry function is looked up, so
        // the error carries the load prefix. Searching backwards from position 0 tests for a
        // prefix.
        EXPECT_EQ(invoker_.LastError().rfind("Load exception: ", 0), 0U) << invoker_.LastError();
        EXPECT_FALSE(invoker_.LimitExceeded()) << script;
    }
}

TEST_F(LuaScriptInvokerBaseTest, EndlessLoopsFailTheRunAndTheNextRunWorks) {
    const std::vector<std::string> scripts = {
        "while true do end",
        "function CriptFN() while true do end end",
        // Catching the limit's error does not let the script go on.
        "while true do pcall(function() while true do end end) end",
        "function CriptFN() local f f = function() return pcall(f) end while true do f() end end",
    };
    for (const auto& script : scripts) {
        EXPECT_FALSE(RunFrame(script)) << script;
        EXPECT_TRUE(invoker_.LimitExceeded()) << script;
        // The limit of the failed run must not carry over: this text gets a fresh state and a full
        // budget.
        EXPECT_TRUE(RunFrame("function CriptFN() local n = 0 for i = 1, 1000 do n = n + i end end"));
    }
}

TEST_F(LuaScriptInvokerBaseTest, MemoryBombsFailTheRunWithinTheCap) {
    // The budget is raised to 100000000 instructions so that the cap of 4 MiB is reached first.
    invoker_.SetLimits({100000000, 4u << 20});
    const std::vector<std::string> scripts = {
        "t = {} while true do t[#t + 1] = string.rep('x', 1000) .. #t end",
        "function CriptFN() local s = string.rep('x', 1 << 30) end",
        "function CriptFN() local s = 'x' while true do s = s .. s end end",
        "t = {} while true do pcall(function() t[#t + 1] = {} end) end",
    };
    for (const auto& script : scripts) {
        EXPECT_FALSE(RunFrame(script)) << script;
        EXPECT_TRUE(invoker_.LimitExceeded()) << script;
        EXPECT_LE(invoker_.MemoryInUse(), invoker_.GetLimits().memory_bytes);
        // Drops the filled state at once, and the next run has to manage without one.
        invoker_.CloseLuaState();
        EXPECT_TRUE(RunFrame("function CriptFN() end"));
    }
}

TEST_F(LuaScriptInvokerBaseTest, ErrorsCarryLuasMessage) {
    EXPECT_FALSE(RunFrame("function CriptFN( end"));
    EXPECT_EQ(invoker_.LastError().rfind("Load exception: ", 0), 0U) << invoker_.LastError();
    EXPECT_FALSE(RunFrame("function CriptFN() error('broken gauge') end"));
    EXPECT_EQ(invoker_.LastError().rfind("call exception: ", 0), 0U) << invoker_.LastError();
    EXPECT_NE(invoker_.LastError().find("broken gauge"), std::string::npos);
    // The error value is a table, so there is no text to read and the fixed message takes its
    // place.
    EXPECT_FALSE(RunFrame("function CriptFN() error({}) end"));
    EXPECT_EQ(invoker_.LastError(), "call exception: Unknown lua runtime error");
    // The text runs without error but defines no entry function, so InitScriptFN fails and names
    // it.
    EXPECT_FALSE(RunFrame("x = 1"));
    EXPECT_NE(invoker_.LastError().find("CriptFN"), std::string::npos);
    EXPECT_FALSE(RunFrame(""));
    EXPECT_FALSE(invoker_.LimitExceeded());
}

TEST_F(LuaScriptInvokerBaseTest, ATextIsCompiledOnceAndItsChunkRunsEveryTime) {
    const std::string counting = "runs = (runs or 0) + 1 function CriptFN() end";
    for (int run = 0; run < 3; ++run) {
        ASSERT_TRUE(RunFrame(counting));
    }
    // Read before Holds, which compiles its own text and would raise the count.
    EXPECT_EQ(invoker_.CompileCount(), 1U);
    // The global counter reaches 3 only if the chunk ran on each of the three runs in one and the
    // same state.
    EXPECT_TRUE(Holds("runs == 3"));
    // A failing text is not compiled again either.
    ASSERT_FALSE(RunFrame("function ("));
    // Taken after the first failure, so the second run must leave the count as it is.
    const auto compiled = invoker_.CompileCount();
    ASSERT_FALSE(RunFrame("function ("));
    EXPECT_EQ(invoker_.CompileCount(), compiled);
}

TEST_F(LuaScriptInvokerBaseTest, ANewTextStartsFromAFreshState) {
    ASSERT_TRUE(RunFrame("kept = 1 function CriptFN() end"));
    // The run fails for want of CriptFN, yet its state stays open, and the next check looks into
    // that one.
    EXPECT_FALSE(RunFrame("y = 2"));
    EXPECT_TRUE(Holds("kept == nil and CriptFN == nil"));
}

TEST_F(LuaScriptInvokerBaseTest, RepeatedRunsDoNotPileUpMemory) {
    const std::string script =
        "function CriptFN() local t = {} for i = 1, 100 do t[i] = tostring(i) end "
        "total = 0 for _, v in ipairs(t) do total = total + #v end end";
    const auto settledMemory = [this] {
        // A full collection returns 0, so the condition both forces the collection and confirms
        // that it ran. Without it the figure would include garbage still waiting to be collected.
        EXPECT_TRUE(Holds("collectgarbage('collect') == 0"));
        return invoker_.MemoryInUse();
    };
    // A few runs first let the state reach its steady size before the reference figure is taken.
    for (int run = 0; run < 10; ++run) {
        ASSERT_TRUE(RunFrame(script));
    }
    const std::size_t early = settledMemory();
    for (int run = 0; run < 2000; ++run) {
        ASSERT_TRUE(RunFrame(script));
    }
    // Over 2000 runs even a single byte left behind each time would add 2000 and break the margin
    // of 1024.
    EXPECT_LE(settledMemory(), early + 1024);
}

TEST_F(LuaScriptInvokerBaseTest, PrintGoesToTheSinkNotToStandardOutput) {
    std::vector<std::string> printed;
    invoker_.SetPrintSink([&printed](const std::string& line) { printed.push_back(line); });
    ::testing::internal::CaptureStdout();
    // The error comes after the print, so the line must reach the sink although the run fails.
    const bool ran = RunFrame("function CriptFN() print('gap', 1.5, nil) error('after print') end");
    const std::string standardOutput = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ran);
    EXPECT_EQ(standardOutput, "");
    ASSERT_EQ(printed.size(), 1U);
    // A trailing nil is printed too, because the arguments are counted and not read up to the
    // first nil.
    EXPECT_EQ(printed[0], "gap\t1.5\tnil");
}

}  // namespace
}  // namespace Quorvane::tools
