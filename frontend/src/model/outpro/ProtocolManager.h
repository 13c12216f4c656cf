#pragma once

// The desktop program's output-protocol objects, one per kind under its
// protocol type and sub-type. The project's and a job's "output_protocol"
// lists and the output commands' answers update them in place, so a pointer
// a panel took stays the live object. While it runs it is the
// command::IProtocolModels of the command layer. GUI thread only, no lock.

#include "common/utility/Module.h"
#include "model/outpro/IProtocol.h"

#include <cstdint>
#include <map>
#include <memory>

namespace Json {
class Value;
}

namespace Quorvane::command {
class IProtocolModels;
}

namespace Quorvane::outpro {

class ProtocolManager : public utility::Module<ProtocolManager> {
public:
    using ProtocolTable = std::map<std::uint8_t, std::map<std::uint8_t, std::shared_ptr<IProtocol>>>;

    // Reads a protocol list [{"protocol_type", "list": [{"protocol_sub_type",
    // "protocol"}]}] into the objects it names. False, nothing changed, for
    // a value that is no array. An entry that names none of the objects, has
    // no "protocol" object or cannot be read is skipped with a log line; the
    // others apply and the result is false.
    bool UpdateFromJson(const Json::Value& value);
    // A new object of the kind numbered subType (sub-types number the kinds
    // across all types), with its defaults; empty for a number no kind has.
    static std::shared_ptr<IProtocol> CreateProtocol(std::uint8_t subType);
    // Empty for a pair the table does not hold.
    std::shared_ptr<IProtocol> GetProtocol(std::uint8_t type, std::uint8_t subType) const;
    const ProtocolTable& GetProtocols() const { return protocols_; }

protected:
    // Builds the eight objects with their defaults and registers with the
    // command layer; shut-down withdraws and empties the table.
    void OnStartUp() override;
    void OnShutDown() override;

private:
    friend class utility::Module<ProtocolManager>;
    ProtocolManager() = default;

    bool UpdateEntry(std::uint8_t type, const Json::Value& entry, const std::string& where);

    ProtocolTable protocols_;
    std::shared_ptr<command::IProtocolModels> registered_;
};

}  // namespace Quorvane::outpro
