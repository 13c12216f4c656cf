// The desktop program's address change: the request's three texts and the
// dotted-decimal check that decides whether they reach the interfaces file.

#include "Quorvane/command/HandShakeCmds.h"
#include "Quorvane/route/job_system/ModifyNetWorkAddressControl.h"
#include "common/utility/JsonText.h"

#include <arpa/inet.h>
#include <json/json.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using Check = Quorvane::ModifyNetWorkToGlobalVekVisitor;

// The C library's reading of a plain IPv4 address, which also refuses
// leading zeros; a text with a NUL would be cut short there.
bool LibraryAccepts(const std::string& text) {
    in_addr address{};
    return text.find('\0') == std::string::npos && inet_pton(AF_INET, text.c_str(), &address) == 1;
}

void CheckText(const std::string& text) {
    const bool accepted = Check::IsDottedDecimalAddress(text);
    if (accepted != LibraryAccepts(text)) {
        std::abort();
    }
    if (!accepted) {
        return;
    }
    // An accepted text is its own canonical form and adds no line to the file.
    in_addr address{};
    char canonical[INET_ADDRSTRLEN] = {};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1 ||
        inet_ntop(AF_INET, &address, canonical, sizeof canonical) == nullptr || text != canonical) {
        std::abort();
    }
    const std::string file = Check::InterfacesText(text, text, text);
    if (std::count(file.begin(), file.end(), '\n') != 10 || file.find('\r') != std::string::npos) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckText(text);

    Json::Value value;
    if (!Quorvane::utility::ParseJsonText(text, value) || !value.isObject()) {
        return 0;
    }
    Quorvane::command::ModifyNetWorkAddress request("4666277B-4626-433E-AEB0-F80D5EB35001");
    // The readers refuse a malformed envelope by throwing, as the command factory expects.
    try {
        if (!request.ConvertFromJsonValue(value)) {
            return 0;
        }
    } catch (const Json::Exception&) {
        return 0;
    }
    CheckText(request.ip_address);
    CheckText(request.sub_net_mask);
    CheckText(request.gate_way);
    return 0;
}
