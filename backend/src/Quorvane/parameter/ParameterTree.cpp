/*
 * Finds parameters in a tree by a path of child indexes, compares trees with a reference and reads
 * them from JSON. Failed checks and reads return false or an empty pointer and leave a readable
 * reason, in which the place is written by PathText. ReadTreeChecked combines these steps: it
 * tries the JSON on a scratch copy, runs the caller's check on that copy and only then reads into
 * the live tree.
 */
#include "Quorvane/parameter/ParameterTree.h"

#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ParameterFactory.h"
#include "Quorvane/parameter/ValueParameter.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <json/value.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace Quorvane::parameter::tree {
namespace {

// Walks both trees together, with path naming the parameter being compared. Only the reference's
// children are visited, so extra children of the candidate are accepted.
bool MatchesShapeAt(const Parameter& reference, const Parameter& candidate,
                    const std::vector<Path>& freeGroups, Path& path, std::string& reason) {
    if (reference.GetType() != candidate.GetType()) {
        reason = fmt::format("{} has type {} where type {} belongs", PathText(path),
                             static_cast<int>(candidate.GetType()), static_cast<int>(reference.GetType()));
        return false;
    }
    const auto* referenceGroup = dynamic_cast<const GroupParameter*>(&reference);
    const auto* candidateGroup = dynamic_cast<const GroupParameter*>(&candidate);
    // A free group must still be a group, as its type was compared above, but its children may
    // differ in number and shape.
    if (referenceGroup == nullptr || candidateGroup == nullptr ||
        std::find(freeGroups.begin(), freeGroups.end(), path) != freeGroups.end()) {
        return true;
    }
    for (const auto& [index, child] : referenceGroup->GetParameters()) {
        path.push_back(index);
        const auto candidateChild = candidateGroup->GetParameter(index);
        if (!candidateChild) {
            reason = fmt::format("{} is missing", PathText(path));
            return false;
        }
        if (!MatchesShapeAt(*child, *candidateChild, freeGroups, path, reason)) {
            return false;
        }
        // Popped only after a match. A failure returns with the path as it stands, and the reason
        // has been built from it by then.
        path.pop_back();
    }
    return true;
}

// The tree copied as CopyTo copies it, but every new parameter under the
// source's run-time GUID: the copy is only read and checked, never kept,
// and a fresh GUID reads the system's source once per parameter.
std::shared_ptr<Parameter> ScratchCopy(const Parameter& source) {
    auto copy = ParameterFactory::CreateParameterFromType(source.GetType(), source.GetRunTimeGuid());
    const auto* group = dynamic_cast<const GroupParameter*>(&source);
    auto groupCopy = std::dynamic_pointer_cast<GroupParameter>(copy);
    if (group == nullptr || !groupCopy) {
        if (copy) {
            // A parameter that is not a group copies itself completely through its own class's
            // CopyTo.
            source.CopyTo(copy);
        }
        return copy;
    }
    // The group's own fields, then its children one by one.
    source.Parameter::CopyTo(copy);
    // The qualified call above runs the base version only, so the group's own three flags have to
    // be carried over here.
    groupCopy->SetCheckable(group->IsCheckable());
    groupCopy->SetChecked(group->IsChecked());
    groupCopy->SetCollapsed(group->IsCollapsed());
    for (const auto& [index, child] : group->GetParameters()) {
        if (auto childCopy = ScratchCopy(*child)) {
            // Children keep their indexes, gaps included, so a path leads to the same place in the
            // copy as in the source.
            groupCopy->AddParameter(childCopy, index);
        }
    }
    return copy;
}

}  // namespace

// An empty path is the root itself; the path 0, 2 gives "child 0.2".
std::string PathText(const Path& path) {
    return path.empty() ? std::string("the root") : fmt::format("child {}", fmt::join(path, "."));
}

std::shared_ptr<Parameter> ChildOf(const std::shared_ptr<Parameter>& root, const Path& path) {
    std::shared_ptr<Parameter> current = root;
    for (const auto index : path) {
        const auto group = std::dynamic_pointer_cast<GroupParameter>(current);
        // Once a step meets a missing child or a parameter that is not a group, current stays
        // empty for the rest of the path.
        current = group ? group->GetParameter(index) : nullptr;
    }
    return current;
}

// Works like ChildOf but returns a plain pointer without ownership, good only as long as the tree
// keeps that parameter.
const Parameter* FindAt(const Parameter& root, const Path& path) {
    const Parameter* current = &root;
    for (const auto index : path) {
        const auto* group = dynamic_cast<const GroupParameter*>(current);
        current = group != nullptr ? group->GetParameter(index).get() : nullptr;
    }
    return current;
}

void ThrowNoChild(const Path& path, const char* expected) {
    throw std::out_of_range(fmt::format("map::at: no {} at {}", expected, PathText(path)));
}

bool MatchesShape(const Parameter& reference, const Parameter& candidate, const std::vector<Path>& freeGroups,
                  std::string& reason) {
    Path path;
    return MatchesShapeAt(reference, candidate, freeGroups, path, reason);
}

bool EachChildMatchesShape(const Parameter& root, const Path& path, const Parameter& entry,
                           std::string& reason) {
    // The cast also turns a path that leads nowhere into null, so both cases are reported as not
    // being a group.
    const auto* group = dynamic_cast<const GroupParameter*>(FindAt(root, path));
    if (group == nullptr) {
        reason = fmt::format("{} is not a group", PathText(path));
        return false;
    }
    for (const auto& [index, child] : group->GetParameters()) {
        if (!MatchesShape(entry, *child, {}, reason)) {
            // The inner reason counts its path from the entry, so the entry's place is put in
            // front: "entry 5 of child 2: child 1 is missing". A group without children passes.
            reason = fmt::format("entry {} of {}: {}", index, PathText(path), reason);
            return false;
        }
    }
    return true;
}

// A missing parameter, one of another class and a short array share one reason. With a count of 0
// the array must still exist.
bool HasArrayOfAtLeast(const Parameter& root, const Path& path, std::size_t count, std::string& reason) {
    const auto* array = dynamic_cast<const FloatArrayValueParameter*>(FindAt(root, path));
    if (array != nullptr && array->Value().size() >= count) {
        return true;
    }
    reason = fmt::format("{} must hold at least {} values", PathText(path), count);
    return false;
}

// Turns the exceptions of a read into a reason. After a failure root may hold part of the new
// values, which is why ReadTreeChecked tries a copy first.
bool ReadTree(Parameter& root, const Json::Value& json, std::string& reason) {
    try {
        if (root.ConvertFromJsonValue(json)) {
            return true;
        }
        reason = "the parameter JSON was refused";
    } catch (const std::exception& error) {
        reason = error.what();
    }
    return false;
}

std::shared_ptr<Parameter> TreeFromJson(const Json::Value& json, std::string& reason) {
    try {
        auto tree = ParameterFactory::CreateParameterFromJson(json);
        if (!tree) {
            reason = "its tree does not read";
        }
        return tree;
    } catch (const std::exception& error) {
        reason = error.what();
    }
    return nullptr;
}

bool ReadTreeChecked(Parameter& root, const Json::Value& json,
                     const std::function<bool(const Parameter& candidate, std::string& reason)>& check,
                     std::string& reason) {
    const auto candidate = ScratchCopy(root);
    if (!candidate) {
        reason = "the tree's root has no class to copy into";
        return false;
    }
    // The order matters: the live tree is read last, and only if the copy took the same JSON and
    // the check, when one is given, accepted the result.
    return ReadTree(*candidate, json, reason) && (!check || check(*candidate, reason)) &&
           ReadTree(root, json, reason);
}

}  // namespace Quorvane::parameter::tree
