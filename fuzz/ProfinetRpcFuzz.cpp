// The RPC and IO-block parsers of the PROFINET device on their own: one
// datagram through the header, the request and response arguments, and
// the blocks as a connect, a record header (read, write, write multiple)
// and a control.

#include "CommonLib/protocol/PnetRpc.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace pnio = Quorvane::outpro::pnio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pnio::RpcHeader header;
    const std::uint8_t* body = data;
    std::size_t bodySize = size;
    if (pnio::ParseRpc(data, size, header, body, bodySize) &&
        (body < data || body + bodySize > data + size)) {
        std::abort();
    }
    pnio::RequestArgs args;
    const std::uint8_t* blocks = body;
    std::size_t blocksSize = bodySize;
    if (pnio::ParseRequestArgs(body, bodySize, header.little, args)) {
        blocks = args.blocks;
        blocksSize = args.size;
    }
    pnio::Status status;
    const std::uint8_t* answer = nullptr;
    std::size_t answerSize = 0;
    pnio::ParseResponseArgs(body, bodySize, header.little, status, answer, answerSize);

    pnio::ConnectRequest connect;
    if (pnio::ParseConnect(blocks, blocksSize, connect).Ok()) {
        pnio::ConnectAnswer made;
        made.request = &connect;
        made.frame_ids.assign(connect.iocrs.size(), 0x8001);
        pnio::ConnectResponseBlocks(made);
    }
    for (const std::uint16_t type : {pnio::kBlockReadReqHeader, pnio::kBlockWriteReqHeader}) {
        pnio::Reader reader(blocks, blocksSize);
        pnio::RecordRequest record;
        if (pnio::ParseRecordHeader(reader, type, record) && type == pnio::kBlockWriteReqHeader) {
            pnio::Reader each(record.data, record.length);
            pnio::RecordRequest one;
            while (each.Left() > 0 && pnio::ParseRecordHeader(each, type, one)) {
            }
        }
    }
    pnio::ControlBlock control;
    pnio::ParseControl(blocks, blocksSize, control);
    return 0;
}
