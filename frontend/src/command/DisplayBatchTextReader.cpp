#include "command/DisplayBatchTextReader.h"

#include "command/DesktopPrimitiveReader.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"
#include "common/utility/JsonText.h"
#include "common/utility/JsonTextReader.h"

#include <json/value.h>

#include <cstddef>
#include <exception>
#include <vector>

namespace Quorvane::command {

namespace {

using utility::JsonTextReader;

constexpr std::size_t kBatchQuickDepth = utility::kMaxJsonDepth / 2;
constexpr std::string_view kHeldKey = "points";

// Each held list back in its place, as the tree has it when parsed whole.
bool RestoreHeldLists(const std::vector<JsonTextReader::HeldTriples>& held) {
    for (const JsonTextReader::HeldTriples& list : held) {
        if (!JsonTextReader::Read(list.text, *list.slot, kBatchQuickDepth)) {
            return false;
        }
    }
    return true;
}

// The read lists in the primitives whose reader took "points". A kind's
// reader turns each [x, y, z] of a cloud or a polygon into one point, as
// asFloat converts it, so the single point of the stand-in [[0, 0, 0]] says
// the reader came to the list, and the held points are what it would have
// read there. False for any other kind reading a held list.
bool PlaceHeldLists(const Json::Value& tree, primitive::PrimitiveBatch& batch,
                    std::vector<JsonTextReader::HeldTriples>& held) {
    auto& primitives = batch.GetPrimitives();
    const Json::Value& list = tree["primitives"];
    std::size_t made = 0;
    std::size_t next = 0;
    for (const Json::Value& element : list) {
        const Json::Value* points =
            element.isObject() ? element.find(kHeldKey.data(), kHeldKey.data() + kHeldKey.size()) : nullptr;
        JsonTextReader::HeldTriples* own =
            next < held.size() && points != nullptr && held[next].slot == points ? &held[next++] : nullptr;
        // ReadBatch skips elements of a code without a kind.
        const int type = element.isObject() ? element["type"].asInt() : 0;
        if (!DesktopPrimitiveReader::CreateParameterFromType(type)) {
            continue;
        }
        if (made >= primitives.size()) {
            return false;
        }
        primitive::Primitive* primitive = primitives[made++].get();
        if (own == nullptr) {
            continue;
        }
        std::vector<primitive::Point3f>* read = nullptr;
        if (auto* cloud = dynamic_cast<primitive::Points3DPrimitive*>(primitive)) {
            read = &cloud->points;
        } else if (auto* polygon = dynamic_cast<primitive::Polygon3DPrimitive*>(primitive)) {
            read = &polygon->points;
        } else {
            return false;
        }
        if (read->size() == 1) {
            *read = std::move(own->triples);
        } else if (!read->empty()) {
            return false;
        }
    }
    return next == held.size() && made == primitives.size();
}

}  // namespace

bool DisplayBatchTextReader::Read(const std::string& commandName, std::string_view text,
                                  std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    Json::Value tree;
    std::vector<JsonTextReader::HeldTriples> held;
    if (text.size() > utility::kMaxJsonTextBytes ||
        !JsonTextReader::ReadHoldingTriples(text, tree, kBatchQuickDepth, "primitives", kHeldKey, held)) {
        // Not plain JSON: the full reader takes it or refuses it.
        if (!utility::ParseLargeJsonText(text, tree)) {
            return false;
        }
        batch = ReadPrimitiveBatch(commandName, tree);
        return true;
    }
    // The stand-ins read without throwing, as the lists do, so a batch
    // dropped here is dropped for the same reason.
    auto read = ReadPrimitiveBatch(commandName, tree);
    if (read && !held.empty()) {
        bool placed = false;
        try {
            placed = PlaceHeldLists(tree, *read, held);
        } catch (const std::exception&) {
            placed = false;
        }
        if (!placed) {
            // A kind that reads the lists otherwise: the whole tree, read again.
            read = RestoreHeldLists(held) ? ReadPrimitiveBatch(commandName, tree) : nullptr;
        }
    }
    batch = std::move(read);
    return true;
}

}  // namespace Quorvane::command
