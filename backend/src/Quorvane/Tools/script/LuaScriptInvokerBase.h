#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct lua_State;

namespace Quorvane::tools {

// Owns one Lua state and runs script text in it. Script text comes from the
// network with a job, so the state is a sandbox: only the base library
// (without dofile and loadfile, load taking text only, print going to the
// log), string, table, math and utf8; every run is bounded by an
// instruction budget and the state by a memory cap. A script that exceeds
// either fails its run. Every entry into Lua is a protected call, and no
// C++ exception crosses Lua's frames.
//
// A text is compiled once and the compiled chunk re-run on every run; a
// new text gets a fresh state, so nothing of the old script stays behind.
// Used by one thread at a time.
class LuaScriptInvokerBase {
public:
    struct Limits {
        // Lua virtual-machine instructions between two BeginRun calls.
        std::int64_t instructions_per_run = 1000000;
        // Bytes the state may hold at once.
        std::size_t memory_bytes = 8u << 20;
    };
    using NativeFunction = int (*)(lua_State*);
    struct StaticFunction {
        const char* name;
        NativeFunction function;
    };
    // A global table of functions registered in every new state; each
    // function gets `object` as its up-value.
    struct StaticClass {
        std::string name;
        std::vector<StaticFunction> functions;
        void* object = nullptr;
    };

    LuaScriptInvokerBase();
    ~LuaScriptInvokerBase();
    LuaScriptInvokerBase(const LuaScriptInvokerBase&) = delete;
    LuaScriptInvokerBase& operator=(const LuaScriptInvokerBase&) = delete;

    void SetLimits(const Limits& limits) { limits_ = limits; }
    const Limits& GetLimits() const { return limits_; }
    void SetStaticClass(StaticClass staticClass) { static_class_ = std::move(staticClass); }
    // Receives what the script prints; nothing is printed without one.
    void SetPrintSink(std::function<void(const std::string&)> sink) { print_sink_ = std::move(sink); }

    // Opens a sandboxed state with the static class; false (with LastError)
    // when even that does not fit the memory cap.
    bool CreateNewLuaState();
    void CloseLuaState();
    bool HasState() const { return state_ != nullptr; }

    // Starts a run: a fresh instruction budget, no limit exceeded.
    void BeginRun();
    // Runs the text's chunk, compiled on the first run of that text; false
    // on a compile or run error (LastError tells which).
    bool RunScript(const std::string& text);
    // Compiles and runs the text every time; throws std::runtime_error on
    // a compile or run error.
    void RunLuaString(const std::string& text);
    // Takes the global "CriptFN" as the entry function; false when it is no
    // function or looking it up failed.
    bool InitScriptFN();
    // Calls the entry function without arguments; false when there is none
    // or it raised an error.
    bool CallScript();

    const std::string& LastError() const { return last_error_; }
    // The last failure came from the instruction budget or the memory cap.
    bool LimitExceeded() const;
    // Bytes the state holds now (0 without a state).
    std::size_t MemoryInUse() const;
    // Times a text was compiled since construction.
    std::uint64_t CompileCount() const { return compile_count_; }

    // Hands a printed line to the print sink.
    void Print(const std::string& text) const;

    struct Control;

private:
    // Runs `body` on the state in protected mode; false with LastError set
    // on failure. `prefix` starts the error text.
    bool Protected(int (*body)(lua_State*), void* argument, const char* prefix);
    bool CallReference(int reference, const char* prefix);
    void TakeError(int status, const char* prefix);
    int Compile(const std::string& text);
    void ReleaseReference(int& reference);

    Limits limits_;
    StaticClass static_class_;
    std::function<void(const std::string&)> print_sink_;
    std::unique_ptr<Control> control_;
    lua_State* state_ = nullptr;
    std::string compiled_text_;
    std::string compile_error_;
    int chunk_reference_;
    int entry_reference_;
    std::string last_error_;
    std::uint64_t compile_count_ = 0;
};

}  // namespace Quorvane::tools
