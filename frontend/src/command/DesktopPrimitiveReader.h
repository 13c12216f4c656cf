#pragma once

// The desktop program's reading of display primitives. The program shares
// the sensor's primitive classes, but reads them by its own rules: each
// kind starts from the desktop's defaults, takes its keys in a fixed order,
// and a missing or malformed key stops that kind's reading with what it has
// read so far (the primitive is still drawn). A key of the wrong JSON type,
// or a missing text key, makes the whole batch unreadable: ReadBatch then
// throws, and the caller drops the batch.

#include <memory>
#include <string>

namespace Json {
class Value;
}

namespace Quorvane::primitive {
class Primitive;
class PrimitiveBatch;
}  // namespace Quorvane::primitive

namespace Quorvane::command {

class DesktopPrimitiveReader {
public:
    // A new primitive of the kind the code names, with the desktop's
    // defaults and an empty run-time GUID; empty for 22 and codes outside 1 to 32.
    static std::shared_ptr<primitive::Primitive> CreateParameterFromType(int type);
    // The kind "type" names, read from the object; empty when the code has
    // no kind. Throws Json::Exception (or std::runtime_error) where the batch
    // cannot be read at all.
    static std::shared_ptr<primitive::Primitive> CreateParameterFromJson(const Json::Value& value);
    // Fills a new batch from the primitive-batch form: "version",
    // "tool_run_time_guid" (both texts) and "primitives", in order; elements
    // of a code without a kind are skipped. Throws as CreateParameterFromJson.
    static std::shared_ptr<primitive::PrimitiveBatch> ReadBatch(const Json::Value& value);
};

// ReadBatch at the commands' one guarded entry: a batch that cannot be read
// is dropped (empty) with one log line naming the command.
std::shared_ptr<primitive::PrimitiveBatch> ReadPrimitiveBatch(const std::string& commandName,
                                                              const Json::Value& value);

}  // namespace Quorvane::command
