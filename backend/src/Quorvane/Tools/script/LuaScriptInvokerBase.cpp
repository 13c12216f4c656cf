/*
 * Runs script text in a Lua state whose allocator and count hook enforce a memory cap and an
 * instruction budget. Both reach the same Control record, which also leads print back to the
 * invoker. RunScript builds a fresh state for a new text and keeps the compiled chunk in the
 * registry; InitScriptFN then looks up the entry function the chunk defined, and CallScript calls
 * it. Work that may raise goes through Protected as a C function taking a pointer to its
 * arguments. BeginRun belongs before each run: without it the budget of earlier runs stays spent
 * and a tripped limit stays in force.
 */
#include "Quorvane/Tools/script/LuaScriptInvokerBase.h"

#include "Quorvane/Tools/script/LuaBinding.h"

#include <spdlog/spdlog.h>

#include <cstdlib>
#include <stdexcept>

namespace Quorvane::tools {

namespace {

// Instructions between two looks at the budget.
constexpr int kHookInterval = 1000;
constexpr const char* kEntryFunction = "CriptFN";

}  // namespace

// The allocator's and the hook's view of the limits; its address is the
// allocator's user data, so both reach it from the state alone.
struct LuaScriptInvokerBase::Control {
    // Bytes held now, by the sizes Lua reports to the allocator.
    std::size_t used = 0;
    std::size_t cap = 0;
    std::int64_t instructions_left = 0;
    // Stays set until BeginRun or a new state, even if Lua collects garbage after the refusal and
    // its second request succeeds.
    bool memory_refused = false;
    bool instructions_exceeded = false;
    LuaScriptInvokerBase* owner = nullptr;
    // Null while lua_newstate is running, when the allocator is already in use but no hook can be
    // set yet.
    lua_State* state = nullptr;
};

namespace {

using Control = LuaScriptInvokerBase::Control;

Control& ControlOf(lua_State* state) {
    void* userData = nullptr;
    lua_getallocf(state, &userData);
    return *static_cast<Control*>(userData);
}

void CountHook(lua_State* state, lua_Debug*);

// Serves Lua's allocate, resize and free requests in one function and keeps the count of bytes.
// Growing a block from 100 to 300 bytes with 1000 in use counts as 1000 - 100 + 300 = 1200 and is
// refused under a cap of 1100.
void* CappedAllocate(void* userData, void* block, std::size_t oldSize, std::size_t newSize) {
    auto& control = *static_cast<Control*>(userData);
    // Without a block the old size names the kind of object, not a size.
    const std::size_t held = block != nullptr ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        control.used -= held;
        return nullptr;
    }
    // Only growth is tested, so a block can still shrink when BeginRun has lowered the cap below
    // what is in use. Taking held off first keeps the unsigned sum from wrapping, since used
    // already contains it.
    if (newSize > held && control.used - held + newSize > control.cap) {
        control.memory_refused = true;
        // The run ends at the next instruction: near the cap every
        // allocation would cost a full collection.
        if (control.state != nullptr) {
            lua_sethook(control.state, CountHook, LUA_MASKCOUNT, 1);
        }
        return nullptr;
    }
    void* moved = std::realloc(block, newSize);
    // When realloc fails the old block stays valid and Lua keeps it, so the count must not change.
    if (moved != nullptr) {
        control.used = control.used - held + newSize;
    }
    return moved;
}

// Runs inside the script every kHookInterval instructions. With the default budget of 1000000 the
// thousandth call brings the rest to 0 and raises the error. luaL_error does not return, so
// nothing after it in a branch would run.
void CountHook(lua_State* state, lua_Debug*) {
    auto& control = ControlOf(state);
    if (control.memory_refused) {
        luaL_error(state, "memory limit of the script exceeded");
    }
    // After the limit has tripped, the hook fires on each instruction and the rest only sinks
    // further below zero, so every call raises again.
    control.instructions_left -= kHookInterval;
    if (control.instructions_left > 0) {
        return;
    }
    control.instructions_exceeded = true;
    // From now on every instruction fails, so a script cannot catch the
    // error with pcall and go on.
    lua_sethook(state, CountHook, LUA_MASKCOUNT, 1);
    luaL_error(state, "instruction limit of the run exceeded");
}

int Panic(lua_State* state) {
    // Everything runs in protected mode; reaching this is a fault of ours.
    spdlog::critical("script state: unprotected Lua error");
    // Lua aborts the process once a panic function returns.
    return 0;
}

// load with text chunks only: precompiled chunks can break the virtual
// machine.
int TextOnlyLoad(lua_State* state) {
    lua_settop(state, 4);
    // The third argument of load is its mode; whatever the script passed there is replaced by text
    // only.
    lua_pushliteral(state, "t");
    lua_replace(state, 3);
    // The library's own load is kept as the up-value of this closure and has to lie below its four
    // arguments for the call.
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, 4, LUA_MULTRET);
    return lua_gettop(state);
}

void DeliverPrint(Control& control, const char* text) noexcept;

// Joins its arguments with tabs, as Lua's print does, and hands over one line. luaL_tolstring may
// call a script's __tostring and raise; the buffer is a plain C structure, so the jump skips no
// destructor.
int PrintToLog(lua_State* state) {
    const int count = lua_gettop(state);
    luaL_Buffer line;
    luaL_buffinit(state, &line);
    for (int i = 1; i <= count; ++i) {
        if (i > 1) {
            luaL_addchar(&line, '\t');
        }
        luaL_tolstring(state, i, nullptr);
        luaL_addvalue(&line);
    }
    luaL_pushresult(&line);
    // The joined string is still on the stack here, which keeps the text pointer valid during the
    // call.
    DeliverPrint(ControlOf(state), lua_tostring(state, -1));
    return 0;
}

void OpenLibrary(lua_State* state, const char* name, lua_CFunction open) {
    luaL_requiref(state, name, open, 1);
    // luaL_requiref leaves the module on the stack besides setting the global.
    lua_pop(state, 1);
}

// Builds the script's global environment under protection, because opening libraries allocates and
// may raise. The base library has to be opened before load and print are replaced, or it would put
// its own versions back.
int OpenSandbox(lua_State* state) {
    const auto& staticClass = *static_cast<const LuaScriptInvokerBase::StaticClass*>(lua_touserdata(state, 1));
    lua_settop(state, 0);
    OpenLibrary(state, LUA_GNAME, luaopen_base);
    OpenLibrary(state, LUA_STRLIBNAME, luaopen_string);
    OpenLibrary(state, LUA_TABLIBNAME, luaopen_table);
    OpenLibrary(state, LUA_MATHLIBNAME, luaopen_math);
    OpenLibrary(state, LUA_UTF8LIBNAME, luaopen_utf8);
    lua_pushnil(state);
    lua_setglobal(state, "dofile");
    lua_pushnil(state);
    lua_setglobal(state, "loadfile");
    lua_getglobal(state, "load");
    lua_pushcclosure(state, TextOnlyLoad, 1);
    lua_setglobal(state, "load");
    lua_pushcfunction(state, PrintToLog);
    lua_setglobal(state, "print");
    if (!staticClass.name.empty()) {
        lua_binding::DeclareStaticClass(state, staticClass);
    }
    return 0;
}

// Carries the text in and the registry reference out of CompileChunk; it lives on the caller's
// stack for the length of the protected call.
struct CompileArguments {
    const std::string* text;
    int reference;
};

int CompileChunk(lua_State* state) {
    auto& arguments = *static_cast<CompileArguments*>(lua_touserdata(state, 1));
    lua_settop(state, 0);
    // The leading = makes Lua use the name as it stands, so messages start with script and the
    // line number.
    if (luaL_loadbufferx(state, arguments.text->data(), arguments.text->size(), "=script", "t") != LUA_OK) {
        return lua_error(state);
    }
    // luaL_ref pops the compiled chunk and keeps it alive in the registry until the reference is
    // released or the state closes.
    arguments.reference = luaL_ref(state, LUA_REGISTRYINDEX);
    return 0;
}

struct EntryArguments {
    int* reference;
    bool found;
};

int TakeEntryFunction(lua_State* state) {
    auto& arguments = *static_cast<EntryArguments*>(lua_touserdata(state, 1));
    lua_settop(state, 0);
    // The entry function of the previous run is given back first, so repeated runs do not fill the
    // registry. The reference is reset before the lookup, which may raise through a metatable on
    // the globals and must not leave a released number behind.
    luaL_unref(state, LUA_REGISTRYINDEX, *arguments.reference);
    *arguments.reference = LUA_NOREF;
    arguments.found = lua_getglobal(state, kEntryFunction) == LUA_TFUNCTION;
    if (arguments.found) {
        *arguments.reference = luaL_ref(state, LUA_REGISTRYINDEX);
    }
    return 0;
}

int ReleaseChunk(lua_State* state) {
    luaL_unref(state, LUA_REGISTRYINDEX, static_cast<int>(lua_tointeger(state, 2)));
    return 0;
}

// Keeps C++ exceptions from crossing Lua's frames. The std::string made for Print is gone before
// control returns to Lua code that may jump.
void DeliverPrint(Control& control, const char* text) noexcept {
    try {
        if (control.owner != nullptr) {
            control.owner->Print(text != nullptr ? text : "");
        }
    } catch (...) {
        // A failing log must not take the script down.
    }
}

}  // namespace

void LuaScriptInvokerBase::Print(const std::string& text) const {
    if (print_sink_) {
        print_sink_(text);
    }
}

LuaScriptInvokerBase::LuaScriptInvokerBase()
    : control_(std::make_unique<Control>()), chunk_reference_(LUA_NOREF), entry_reference_(LUA_NOREF) {
    control_->owner = this;
}

// The body runs before the members are destroyed, so control_ still exists while lua_close frees
// through it.
LuaScriptInvokerBase::~LuaScriptInvokerBase() { CloseLuaState(); }

bool LuaScriptInvokerBase::CreateNewLuaState() {
    // Closing comes first because lua_close still counts its frees in the old Control, which is
    // reset right after.
    CloseLuaState();
    *control_ = Control();
    control_->owner = this;
    // The cap must be set before lua_newstate, whose first allocations already go through
    // CappedAllocate; with a cap of 0 they would be refused.
    control_->cap = limits_.memory_bytes;
    control_->instructions_left = limits_.instructions_per_run;
    state_ = lua_newstate(CappedAllocate, control_.get());
    if (state_ == nullptr) {
        last_error_ = "no memory for a script state";
        return false;
    }
    control_->state = state_;
    lua_atpanic(state_, Panic);
    lua_sethook(state_, CountHook, LUA_MASKCOUNT, kHookInterval);
    if (!Protected(OpenSandbox, &static_class_, "state set-up failed: ")) {
        // Closing leaves last_error_ alone, so the caller still sees why the set-up failed.
        CloseLuaState();
        return false;
    }
    return true;
}

void LuaScriptInvokerBase::CloseLuaState() {
    if (state_ != nullptr) {
        lua_close(state_);
        state_ = nullptr;
    }
    // Both references are slots in the registry of the closed state and mean nothing in another
    // one.
    chunk_reference_ = LUA_NOREF;
    entry_reference_ = LUA_NOREF;
    compiled_text_.clear();
    compile_error_.clear();
}

void LuaScriptInvokerBase::BeginRun() {
    control_->instructions_left = limits_.instructions_per_run;
    control_->instructions_exceeded = false;
    control_->memory_refused = false;
    control_->cap = limits_.memory_bytes;
    if (state_ != nullptr) {
        // Restores the normal interval, since a tripped limit leaves the hook firing on each
        // instruction.
        lua_sethook(state_, CountHook, LUA_MASKCOUNT, kHookInterval);
    }
}

bool LuaScriptInvokerBase::LimitExceeded() const {
    return control_->instructions_exceeded || control_->memory_refused;
}

std::size_t LuaScriptInvokerBase::MemoryInUse() const { return state_ != nullptr ? control_->used : 0; }

// Pushing a plain C function and a light pointer allocates nothing, so no error can arise before
// lua_pcall takes over. The argument only has to live until this returns.
bool LuaScriptInvokerBase::Protected(int (*body)(lua_State*), void* argument, const char* prefix) {
    lua_settop(state_, 0);
    lua_pushcfunction(state_, body);
    lua_pushlightuserdata(state_, argument);
    const int status = lua_pcall(state_, 1, 0, 0);
    if (status != LUA_OK) {
        TakeError(status, prefix);
        return false;
    }
    return true;
}

void LuaScriptInvokerBase::TakeError(int status, const char* prefix) {
    // Only a string is read: turning another value into text could raise
    // outside the protected call.
    const char* text = nullptr;
    if (lua_gettop(state_) > 0 && lua_type(state_, -1) == LUA_TSTRING) {
        text = lua_tostring(state_, -1);
    }
    if (text == nullptr) {
        text = status == LUA_ERRSYNTAX ? "Unknown lua compilation error" : "Unknown lua runtime error";
    }
    // The text points into a string on the Lua stack, so it is copied before the stack is cleared.
    last_error_ = std::string(prefix) + text;
    lua_settop(state_, 0);
}

int LuaScriptInvokerBase::Compile(const std::string& text) {
    CompileArguments arguments{&text, LUA_NOREF};
    // Failed attempts count as well.
    ++compile_count_;
    if (!Protected(CompileChunk, &arguments, "Load exception: ")) {
        return LUA_NOREF;
    }
    return arguments.reference;
}

bool LuaScriptInvokerBase::RunScript(const std::string& text) {
    if (state_ == nullptr || text != compiled_text_) {
        if (!CreateNewLuaState()) {
            return false;
        }
        // Set after CreateNewLuaState, which clears it, and before compiling, so that a text that
        // fails is also recognised next time.
        compiled_text_ = text;
        chunk_reference_ = Compile(text);
        if (chunk_reference_ == LUA_NOREF) {
            compile_error_ = last_error_;
        }
    }
    if (chunk_reference_ == LUA_NOREF) {
        // Other calls may have overwritten last_error_ since, so the stored compile error is put
        // back instead of compiling the same text again.
        last_error_ = compile_error_;
        return false;
    }
    return CallReference(chunk_reference_, "Load exception: ");
}

// Runs in the current state when there is one, so the text sees the globals left by the last
// RunScript, and the chunk cached there stays in place.
void LuaScriptInvokerBase::RunLuaString(const std::string& text) {
    if (state_ == nullptr && !CreateNewLuaState()) {
        throw std::runtime_error(last_error_);
    }
    int reference = Compile(text);
    if (reference == LUA_NOREF) {
        throw std::runtime_error(last_error_);
    }
    const bool ran = CallReference(reference, "");
    // Released before the throw, so a failing text leaves no chunk in the registry; last_error_ is
    // not touched by it.
    ReleaseReference(reference);
    if (!ran) {
        throw std::runtime_error(last_error_);
    }
}

void LuaScriptInvokerBase::ReleaseReference(int& reference) {
    if (state_ != nullptr && reference != LUA_NOREF) {
        lua_settop(state_, 0);
        lua_pushcfunction(state_, ReleaseChunk);
        // Fills the first argument, because ReleaseChunk reads the reference from the second.
        lua_pushnil(state_);
        lua_pushinteger(state_, reference);
        lua_pcall(state_, 2, 0, 0);
        lua_settop(state_, 0);
    }
    reference = LUA_NOREF;
}

bool LuaScriptInvokerBase::InitScriptFN() {
    if (state_ == nullptr) {
        last_error_ = "getGlobal exception: no script state";
        return false;
    }
    EntryArguments arguments{&entry_reference_, false};
    if (!Protected(TakeEntryFunction, &arguments, "getGlobal exception: ")) {
        return false;
    }
    if (!arguments.found) {
        last_error_ = std::string("getGlobal exception: the script defines no function ") + kEntryFunction;
        return false;
    }
    return true;
}

bool LuaScriptInvokerBase::CallScript() {
    if (state_ == nullptr || entry_reference_ == LUA_NOREF) {
        last_error_ = std::string("call exception: no function ") + kEntryFunction;
        return false;
    }
    return CallReference(entry_reference_, "call exception: ");
}

// Calls a function held in the registry without arguments and drops its results. The registry
// keeps its own reference, so the same chunk or entry function can be called again on the next
// run.
bool LuaScriptInvokerBase::CallReference(int reference, const char* prefix) {
    lua_settop(state_, 0);
    lua_rawgeti(state_, LUA_REGISTRYINDEX, reference);
    const int status = lua_pcall(state_, 0, 0, 0);
    if (status != LUA_OK) {
        TakeError(status, prefix);
        return false;
    }
    lua_settop(state_, 0);
    return true;
}

}  // namespace Quorvane::tools
