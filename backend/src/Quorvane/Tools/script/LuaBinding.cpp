/*
 * Reads and checks script arguments, keeps the text of a C++ failure until it can be raised as a
 * Lua error, and publishes C++ functions to scripts as a global table.
 */
#include "Quorvane/Tools/script/LuaBinding.h"

#include <cmath>
#include <cstring>

namespace Quorvane::tools::lua_binding {

lua_Integer CheckUnsigned(lua_State* state, int index, lua_Integer maximum) {
    int isInteger = 0;
    const lua_Integer value = lua_tointegerx(state, index, &isInteger);
    // lua_tointegerx also converts numeric strings, so the type test is what rejects "3", while
    // 3.0 passes as 3.
    if (isInteger == 0 || lua_type(state, index) != LUA_TNUMBER) {
        return luaL_argerror(state, index, "a whole number expected");
    }
    if (value < 0 || value > maximum) {
        return luaL_argerror(state, index, "number out of range");
    }
    return value;
}

lua_Number CheckNumber(lua_State* state, int index) {
    if (lua_type(state, index) != LUA_TNUMBER) {
        return luaL_argerror(state, index, "a number expected");
    }
    return lua_tonumber(state, index);
}

void CopyFailureText(NativeFailure& failure, const char* text) noexcept {
    std::strncpy(failure.text, text != nullptr ? text : "", sizeof(failure.text) - 1);
    // strncpy writes no terminator when the text fills the space, so longer messages are cut to
    // 159 characters here.
    failure.text[sizeof(failure.text) - 1] = '\0';
}

int RaiseFailure(lua_State* state, const NativeFailure& failure) { return luaL_error(state, "%s", failure.text); }

void DeclareStaticClass(lua_State* state, const LuaScriptInvokerBase::StaticClass& staticClass) {
    lua_createtable(state, 0, static_cast<int>(staticClass.functions.size()));
    for (const auto& function : staticClass.functions) {
        lua_pushlightuserdata(state, staticClass.object);
        lua_pushcclosure(state, function.function, 1);
        // Setting the field pops the closure, which leaves the table on top for the next round.
        lua_setfield(state, -2, function.name);
    }
    lua_setglobal(state, staticClass.name.c_str());
}

}  // namespace Quorvane::tools::lua_binding
