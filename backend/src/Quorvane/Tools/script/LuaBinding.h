#pragma once

// Our thin layer over the Lua C API for the functions a script may call.
// Only .cpp files of this folder include it: it brings the Lua headers.
//
// Lua reports errors by a long jump. A function that may raise one (every
// Check... below, and most calls of the Lua API) must run where no C++
// object with a destructor is alive; C++ work goes through RunNative, which
// lets no exception out, and every entry from C++ into Lua goes through
// lua_pcall.

#include "Quorvane/Tools/script/LuaScriptInvokerBase.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace Quorvane::tools::lua_binding {

// A message of a failed native call, kept in a fixed buffer so raising it
// needs no C++ object.
struct NativeFailure {
    char text[160] = {};
};

// Reads argument `index` as a whole number from 0 to `maximum` (an integral
// float counts); raises a Lua argument error otherwise.
lua_Integer CheckUnsigned(lua_State* state, int index, lua_Integer maximum);
// Reads argument `index` as a number; raises a Lua argument error otherwise.
lua_Number CheckNumber(lua_State* state, int index);

void CopyFailureText(NativeFailure& failure, const char* text) noexcept;

// Runs the C++ body; false, with the exception's text in `failure`, when it
// threw.
template <class Body>
bool RunNative(Body&& body, NativeFailure& failure) noexcept {
    try {
        body();
        return true;
    } catch (const std::exception& error) {
        CopyFailureText(failure, error.what());
    } catch (...) {
        CopyFailureText(failure, "unknown failure");
    }
    return false;
}

// Raises the failure as a Lua error; never returns.
int RaiseFailure(lua_State* state, const NativeFailure& failure);

// Declares the class as a global table of its functions, each a C closure
// with the class's object as its one up-value (the object it acts on).
// Raises on a memory error: call it inside a protected call.
void DeclareStaticClass(lua_State* state, const LuaScriptInvokerBase::StaticClass& staticClass);

}  // namespace Quorvane::tools::lua_binding
