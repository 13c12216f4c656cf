#pragma once

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace Quorvane::job {

// An index as a file holds it: -1 when it is missing, no integer or out of
// the unsigned 32-bit range.
std::int64_t ReadStoredIndex(const Json::Value& value);

// The indexes that entries read from a file get: their stored index, or,
// for a missing one and for every repeat of an index met before, the next
// index above all stored ones, announced through renumbered(position, new
// index). Indexes given this way never clash with each other or stored ones.
std::vector<std::uint32_t> AssignStoredIndexes(const std::vector<std::int64_t>& stored,
                                               const std::function<void(std::size_t, std::uint32_t)>& renumbered);

}  // namespace Quorvane::job
