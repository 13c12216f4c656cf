// Any text as a display batch, read straight from the text by the desktop's
// batch reader: it must read, refuse or drop it exactly as parsing the text
// whole and reading the tree does, to the same primitives.

#include "command/DesktopPrimitiveReader.h"
#include "command/DisplayBatchTextReader.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

namespace {

using BatchPointer = std::shared_ptr<Quorvane::primitive::PrimitiveBatch>;

// The same primitives, of the same kinds, with the same values.
bool Same(const BatchPointer& one, const BatchPointer& other) {
    if (one == nullptr || other == nullptr) {
        return one == other;
    }
    std::string oneText;
    std::string otherText;
    one->WriteJsonText(oneText);
    other->WriteJsonText(otherText);
    const auto& primitives = one->GetPrimitives();
    if (oneText != otherText || primitives.size() != other->GetPrimitives().size()) {
        return false;
    }
    for (std::size_t i = 0; i < primitives.size(); ++i) {
        if (typeid(*primitives[i]) != typeid(*other->GetPrimitives()[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    BatchPointer direct;
    const bool read = Quorvane::command::DisplayBatchTextReader::Read("fuzz", text, direct);
    Json::Value tree;
    BatchPointer throughTree;
    const bool parsed = Quorvane::utility::ParseJsonText(text, tree);
    if (parsed) {
        throughTree = Quorvane::command::ReadPrimitiveBatch("fuzz", tree);
    }
    if (read != parsed || !Same(direct, throughTree)) {
        std::abort();
    }
    return 0;
}
