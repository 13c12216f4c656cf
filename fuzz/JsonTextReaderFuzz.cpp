// Any text through the quick JSON reader: what it reads the full reader must
// read to the same value; what it leaves, the full reader takes or refuses.
// Read holding triple lists aside, the text is read exactly when it is read
// whole, and with the lists put back from their texts to the same value.
// Read holding elements aside, the text and its held elements all read
// exactly when it is read whole, to the same value once they are in place.

#include "common/utility/JsonText.h"
#include "common/utility/JsonTextReader.h"

#include <json/reader.h>
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace {

using Quorvane::utility::JsonTextReader;

void CheckHolding(std::string_view text, bool read, const Json::Value& whole) {
    constexpr std::size_t kDepth = Quorvane::utility::kMaxJsonDepth / 2;
    Json::Value value;
    std::vector<JsonTextReader::HeldTriples> held;
    if (JsonTextReader::ReadHoldingTriples(text, value, kDepth, "primitives", "points", held) != read) {
        std::abort();
    }
    if (!read) {
        return;
    }
    for (const JsonTextReader::HeldTriples& list : held) {
        Json::Value own;
        if (!JsonTextReader::Read(list.text, own, kDepth) || own.size() != list.triples.size()) {
            std::abort();
        }
        for (Json::ArrayIndex i = 0; i < own.size(); ++i) {
            for (Json::ArrayIndex k = 0; k < 3; ++k) {
                const float number = own[i][k].asFloat();
                const float heldNumber = list.triples[i][k];
                if (!(number == heldNumber || (number != number && heldNumber != heldNumber))) {
                    std::abort();
                }
            }
        }
        *list.slot = own;
    }
    if (!(value == whole)) {
        std::abort();
    }
}

void CheckHoldingElements(std::string_view text, bool read, const Json::Value& whole,
                          const std::vector<std::string_view>& path) {
    Json::Value value;
    std::vector<JsonTextReader::HeldElement> held;
    bool all =
        JsonTextReader::ReadHoldingElements(text, value, Quorvane::utility::kMaxJsonDepth / 2, path, held);
    for (std::size_t i = 0; all && i < held.size(); ++i) {
        // Each on a lane of its own, as the threads reading a job's tools do.
        all = JsonTextReader::Read(held[i].text, *held[i].slot, held[i].max_depth, static_cast<unsigned>(i));
    }
    if (all != read || (read && !(value == whole))) {
        std::abort();
    }
}

void CheckHoldingElements(std::string_view text, bool read, const Json::Value& whole) {
    static const std::vector<std::string_view> kProjectTools{"cur_job", "job", "tools"};
    static const std::vector<std::string_view> kShort{"a", "b"};
    static const std::vector<std::string_view> kRoot;
    for (const auto* path : {&kProjectTools, &kShort, &kRoot}) {
        CheckHoldingElements(text, read, whole, *path);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Json::Value quick;
    if (!JsonTextReader::Read(text, quick, Quorvane::utility::kMaxJsonDepth / 2)) {
        CheckHolding(text, false, quick);
        CheckHoldingElements(text, false, quick);
        Json::Value any;
        Quorvane::utility::ParseLargeJsonText(text, any);
        return 0;
    }
    CheckHolding(text, true, quick);
    CheckHoldingElements(text, true, quick);
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = static_cast<Json::UInt>(Quorvane::utility::kMaxJsonDepth);
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value full;
    if (!reader->parse(text.data(), text.data() + text.size(), &full, nullptr) || !(full == quick)) {
        std::abort();
    }
    return 0;
}
