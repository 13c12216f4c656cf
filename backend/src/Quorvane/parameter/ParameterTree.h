#pragma once

#include "Quorvane/parameter/Parameter.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace Json {
class Value;
}

// Paths into a parameter tree and the shape checks that let a model take a
// tree from outside only when every child it uses is there with its class.
// The sensor's scan models and the desktop program's use the same checks.
namespace Quorvane::parameter::tree {

// Child indexes from the root: {2, 1} is child 1 of the group under 2.
using Path = std::vector<std::uint32_t>;

// "the root" or "child 2.1", for error lines.
std::string PathText(const Path& path);

// The parameter at path below root; empty when a step is missing or not a group.
std::shared_ptr<Parameter> ChildOf(const std::shared_ptr<Parameter>& root, const Path& path);
const Parameter* FindAt(const Parameter& root, const Path& path);

[[noreturn]] void ThrowNoChild(const Path& path, const char* expected);

// The parameter at path below root as class T. Throws std::out_of_range
// when there is none or it is of another class.
template <class T>
std::shared_ptr<T> At(const std::shared_ptr<Parameter>& root, const Path& path) {
    auto typed = std::dynamic_pointer_cast<T>(ChildOf(root, path));
    if (!typed) {
        ThrowNoChild(path, typeid(T).name());
    }
    return typed;
}

// True when candidate holds every parameter of reference at the same path
// and of the same class; the groups at freeGroups may hold any children
// (the model checks them itself).
bool MatchesShape(const Parameter& reference, const Parameter& candidate, const std::vector<Path>& freeGroups,
                  std::string& reason);
// True when every child of the group at path has the shape of entry.
bool EachChildMatchesShape(const Parameter& root, const Path& path, const Parameter& entry,
                           std::string& reason);
// True when the float array at path holds at least count values.
bool HasArrayOfAtLeast(const Parameter& root, const Path& path, std::size_t count, std::string& reason);

// Reads json into root; the JSON library's raise on a member of the wrong
// kind and the parameter's own refusal both come back as false with a reason.
bool ReadTree(Parameter& root, const Json::Value& json, std::string& reason);

// The tree as the JSON alone holds it, or empty with a reason: the JSON
// library's raise on a member of the wrong kind is caught here.
std::shared_ptr<Parameter> TreeFromJson(const Json::Value& json, std::string& reason);

// Reads json into a copy of root first and into root only when the copy
// read and check accepts it, so a refused read leaves root as it was.
bool ReadTreeChecked(Parameter& root, const Json::Value& json,
                     const std::function<bool(const Parameter& candidate, std::string& reason)>& check,
                     std::string& reason);

}  // namespace Quorvane::parameter::tree
