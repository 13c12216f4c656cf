#include "CommonLib/protocol/SerialPortAsciiProtocol.h"

namespace Quorvane::outpro {
namespace {

AsciiOutputSettings Defaults() {
    AsciiOutputSettings settings;
    settings.operate_or_rate = 115200;
    settings.format_strings = {
        {0, ""}, {1, "T%time, E%encoder, %value[id], %decision[id]"}, {2, "T%time, %value[0], %decision[0]"}};
    return settings;
}

}  // namespace

SerialPortAsciiProtocol::SerialPortAsciiProtocol()
    : AsciiOutputProtocol(EProtocolType_SerialPort, EThernetSubType_SerialPortAscii, Defaults()) {}

}  // namespace Quorvane::outpro
