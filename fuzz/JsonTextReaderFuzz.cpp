// Any text through the quick JSON reader: what it reads the full reader must
// read to the same value; what it leaves, the full reader takes or refuses.

#include "common/utility/JsonText.h"
#include "common/utility/JsonTextReader.h"

#include <json/reader.h>
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Json::Value quick;
    if (!Quorvane::utility::JsonTextReader::Read(text, quick, Quorvane::utility::kMaxJsonDepth / 2)) {
        Json::Value any;
        Quorvane::utility::ParseLargeJsonText(text, any);
        return 0;
    }
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = static_cast<Json::UInt>(Quorvane::utility::kMaxJsonDepth);
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value full;
    if (!reader->parse(text.data(), text.data() + text.size(), &full, nullptr) || !(full == quick)) {
        std::abort();
    }
    return 0;
}
