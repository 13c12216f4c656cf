// Text from an ASCII client (TCP or serial line) through the command
// buffer and the string grammar: commands in reads of any size, the reply
// read back by the worker, and the same bytes as a custom format string.

#include "CommonLib/protocol/AsciiCommandBuffer.h"
#include "CommonLib/protocol/CollectResultString.h"
#include "CommonLib/protocol/EthernetAsciiProtocol.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Quorvane::outpro;
    if (size < 2) {
        return 0;
    }
    static const char* const delimiters[] = {",", ".", "[", "(a|b)*", " ", "%t", "", ";+"};
    static const char* const terminations[] = {"%r%n", "%n", "", "x"};
    auto protocol = std::make_shared<EthernetAsciiProtocol>();
    AsciiOutputSettings settings = protocol->GetSettings();
    settings.delimiter = delimiters[data[0] % 8];
    settings.termination = terminations[(data[0] >> 3) % 4];
    const std::size_t chunk = 1 + data[1] % 100;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    settings.format = 2;
    settings.format_strings[2] = text;
    settings.send_list = {{0, true}};
    protocol->SetSettings(settings);

    AsciiCommandHooks hooks;
    hooks.protocol = [&protocol] { return protocol; };
    hooks.request_in_progress = [] { return false; };
    hooks.request_play = [](bool) {};
    hooks.request_switch_job = [](std::uint32_t) {};
    // A serial line's buffer ignores echoed answers; bit 5 picks it.
    AsciiCommandBuffer buffer((data[0] & 0x20) != 0 ? AsciiCommandBuffer::Echo::Ignored
                                                    : AsciiCommandBuffer::Echo::Answered);
    for (std::size_t offset = 0; offset < text.size(); offset += chunk) {
        const std::size_t length = std::min(chunk, text.size() - offset);
        for (const std::string& reply : buffer.Receive(text.data() + offset, length, hooks)) {
            (void)CollectResultString::ReadReply(reply, settings.delimiter);
        }
    }
    (void)CollectResultString::CollectString(settings, ResultRefMap{}, Quorvane::FrameKey{1, 2, -3});
    return 0;
}
