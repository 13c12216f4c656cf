#include "CommonLib/protocol/PnetRpc.h"

#include <algorithm>
#include <cstring>

namespace Quorvane::outpro::pnio {
namespace {

constexpr std::size_t kRpcHeaderSize = 80;
constexpr std::uint8_t kRpcVersion = 4;
constexpr std::uint8_t kFlagFragment = 0x04;
constexpr std::uint8_t kDrepLittle = 0x10;
constexpr std::size_t kMaxStationName = 240;
constexpr std::size_t kMaxExpected = 64;
constexpr std::size_t kRecordPadding = 24;

Uuid IoUuid(std::uint8_t kind) {
    return {0xDE, 0xA0, 0x00, kind, 0x6C, 0x97, 0x11, 0xD1, 0x82, 0x71, 0x00, 0xA0, 0x24, 0x42, 0xDF, 0x7D};
}

// The order of a UUID's first three fields in a little-endian datagram.
constexpr std::size_t kLittleUuidOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

bool ParseArBlock(Reader& in, ArRequest& ar) {
    std::uint16_t nameLength = 0;
    const std::uint8_t* name = nullptr;
    if (!in.U16(ar.type) || !in.Id(ar.ar_uuid) || !in.U16(ar.session_key) || !in.Bytes6(ar.initiator_mac) ||
        !in.Id(ar.initiator_object) || !in.U32(ar.properties) || !in.U16(ar.activity_timeout) ||
        !in.U16(ar.udp_rt_port) || !in.U16(nameLength) || nameLength > kMaxStationName ||
        !in.Take(nameLength, name)) {
        return false;
    }
    ar.station_name.assign(reinterpret_cast<const char*>(name), nameLength);
    return true;
}

bool ParseIoObjects(Reader& in, std::vector<IoObject>& objects) {
    std::uint16_t count = 0;
    if (!in.U16(count) || count > in.Left() / 6) {
        return false;
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        IoObject object;
        in.U16(object.slot);
        in.U16(object.subslot);
        in.U16(object.offset);
        objects.push_back(object);
    }
    return in.Ok();
}

// 0: parsed; else the number of the faulty field.
std::uint8_t ParseIocrBlock(Reader& in, IocrRequest& iocr) {
    std::uint16_t sequence = 0;
    std::uint32_t sendOffset = 0;
    std::uint16_t tag = 0;
    std::uint16_t apis = 0;
    if (!in.U16(iocr.type) || !in.U16(iocr.reference) || !in.U16(iocr.lt) || !in.U32(iocr.properties) ||
        !in.U16(iocr.data_length) || !in.U16(iocr.frame_id) || !in.U16(iocr.send_clock) ||
        !in.U16(iocr.reduction) || !in.U16(iocr.phase) || !in.U16(sequence) || !in.U32(sendOffset) ||
        !in.U16(iocr.watchdog) || !in.U16(iocr.data_hold) || !in.U16(tag) || !in.Bytes6(iocr.multicast) ||
        !in.U16(apis)) {
        return 1;
    }
    for (std::uint16_t i = 0; i < apis; ++i) {
        std::uint32_t api = 0;
        if (!in.U32(api) || api != 0) {
            return 19;  // the API: only API 0 is served
        }
        if (!ParseIoObjects(in, iocr.data) || !ParseIoObjects(in, iocr.iocs)) {
            return 20;
        }
    }
    return 0;
}

bool ParseAlarmBlock(Reader& in, AlarmCrRequest& alarm) {
    std::uint16_t tagHigh = 0;
    std::uint16_t tagLow = 0;
    return in.U16(alarm.type) && in.U16(alarm.lt) && in.U32(alarm.properties) &&
           in.U16(alarm.timeout_factor) && in.U16(alarm.retries) && in.U16(alarm.local_reference) &&
           in.U16(alarm.max_data_length) && in.U16(tagHigh) && in.U16(tagLow);
}

bool ParseExpectedBlock(Reader& in, std::vector<ExpectedSubmodule>& expected) {
    std::uint16_t apis = 0;
    if (!in.U16(apis)) {
        return false;
    }
    for (std::uint16_t a = 0; a < apis; ++a) {
        std::uint32_t api = 0;
        ExpectedSubmodule module;
        std::uint16_t moduleProperties = 0;
        std::uint16_t submodules = 0;
        if (!in.U32(api) || api != 0 || !in.U16(module.slot) || !in.U32(module.module_id) ||
            !in.U16(moduleProperties) || !in.U16(submodules)) {
            return false;
        }
        for (std::uint16_t s = 0; s < submodules; ++s) {
            ExpectedSubmodule sub = module;
            if (!in.U16(sub.subslot) || !in.U32(sub.submodule_id) || !in.U16(sub.properties)) {
                return false;
            }
            const int descriptions = (sub.properties & 0x3) == 3 ? 2 : 1;
            for (int d = 0; d < descriptions; ++d) {
                std::uint16_t kind = 0;
                std::uint16_t length = 0;
                std::uint8_t iocsLength = 0;
                std::uint8_t iopsLength = 0;
                if (!in.U16(kind) || !in.U16(length) || !in.U8(iocsLength) || !in.U8(iopsLength)) {
                    return false;
                }
                ((kind & 0x3) == 2 ? sub.output_length : sub.input_length) = length;
            }
            if (expected.size() >= kMaxExpected) {
                return false;
            }
            expected.push_back(sub);
        }
    }
    return true;
}

void PutMac(Bytes& out, const Mac& mac) {
    out.insert(out.end(), mac.begin(), mac.end());
}

// ErrorCode the most significant byte of one 32-bit value: big-endian inside
// a block, in the datagram's byte order in front of the NDR arguments.
void PutStatus(Bytes& out, const Status& status, bool little = false) {
    PutU32(out,
           static_cast<std::uint32_t>(status.code) << 24 | static_cast<std::uint32_t>(status.decode) << 16 |
               static_cast<std::uint32_t>(status.code1) << 8 | status.code2,
           little);
}

void PutText(Bytes& out, const std::string& text, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ');
    }
}

// What a record response repeats of its request.
void PutRecordAddress(Bytes& out, const RecordRequest& request, std::uint32_t length) {
    PutU16(out, request.sequence);
    PutId(out, request.ar_uuid);
    PutU32(out, request.api);
    PutU16(out, request.slot);
    PutU16(out, request.subslot);
    PutU16(out, 0);
    PutU16(out, request.index);
    PutU32(out, length);
}

}  // namespace

Uuid DeviceInterface() {
    return IoUuid(0x01);
}

Uuid ControllerInterface() {
    return IoUuid(0x02);
}

Uuid DeviceObject(std::uint16_t instance, std::uint16_t deviceId, std::uint16_t vendorId) {
    Uuid object = IoUuid(0x00);
    const std::uint16_t node[3] = {instance, deviceId, vendorId};
    for (int i = 0; i < 3; ++i) {
        object[10 + 2 * i] = static_cast<std::uint8_t>(node[i] >> 8);
        object[11 + 2 * i] = static_cast<std::uint8_t>(node[i]);
    }
    return object;
}

Status ConnectFault(std::uint8_t block, std::uint8_t field) {
    return {0xDB, 0x81, block, field};
}

Status OutOfArResources() {
    return {0xDB, 0x81, 0x40, 0x04};
}

Status RecordInvalidIndex(bool write) {
    return RecordFault(write, 0xB0);
}

Status RecordFault(bool write, std::uint8_t code1) {
    return {static_cast<std::uint8_t>(write ? 0xDF : 0xDE), 0x80, code1, 0x00};
}

bool Reader::U8(std::uint8_t& value) {
    const std::uint8_t* at = nullptr;
    if (!Take(1, at)) {
        return false;
    }
    value = *at;
    return true;
}

bool Reader::U16(std::uint16_t& value, bool little) {
    const std::uint8_t* at = nullptr;
    if (!Take(2, at)) {
        return false;
    }
    value = little ? static_cast<std::uint16_t>(at[1] << 8 | at[0])
                   : static_cast<std::uint16_t>(at[0] << 8 | at[1]);
    return true;
}

bool Reader::U32(std::uint32_t& value, bool little) {
    const std::uint8_t* at = nullptr;
    if (!Take(4, at)) {
        return false;
    }
    value = 0;
    for (int i = 0; i < 4; ++i) {
        value = value << 8 | at[little ? 3 - i : i];
    }
    return true;
}

bool Reader::Id(Uuid& value, bool little) {
    const std::uint8_t* at = nullptr;
    if (!Take(16, at)) {
        return false;
    }
    for (std::size_t i = 0; i < 16; ++i) {
        value[i] = at[little ? kLittleUuidOrder[i] : i];
    }
    return true;
}

bool Reader::Bytes6(Mac& value) {
    const std::uint8_t* at = nullptr;
    if (!Take(6, at)) {
        return false;
    }
    std::memcpy(value.data(), at, 6);
    return true;
}

bool Reader::Take(std::size_t count, const std::uint8_t*& at) {
    if (!ok_ || size_ - at_ < count) {
        ok_ = false;
        return false;
    }
    at = data_ + at_;
    at_ += count;
    return true;
}

bool Reader::Skip(std::size_t count) {
    const std::uint8_t* at = nullptr;
    return Take(count, at);
}

void PutU16(Bytes& out, std::uint16_t value, bool little) {
    const std::uint8_t high = static_cast<std::uint8_t>(value >> 8);
    const std::uint8_t low = static_cast<std::uint8_t>(value);
    out.insert(out.end(), little ? std::initializer_list<std::uint8_t>{low, high}
                                 : std::initializer_list<std::uint8_t>{high, low});
}

void PutU32(Bytes& out, std::uint32_t value, bool little) {
    for (int i = 0; i < 4; ++i) {
        const int shift = little ? 8 * i : 8 * (3 - i);
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void PutId(Bytes& out, const Uuid& value, bool little) {
    for (std::size_t i = 0; i < 16; ++i) {
        out.push_back(value[little ? kLittleUuidOrder[i] : i]);
    }
}

std::size_t BeginBlock(Bytes& out, std::uint16_t type, std::uint8_t versionLow) {
    const std::size_t begin = out.size();
    PutU16(out, type);
    PutU16(out, 0);
    out.push_back(1);
    out.push_back(versionLow);
    return begin;
}

void EndBlock(Bytes& out, std::size_t begin) {
    const auto length = static_cast<std::uint16_t>(out.size() - begin - 4);
    out[begin + 2] = static_cast<std::uint8_t>(length >> 8);
    out[begin + 3] = static_cast<std::uint8_t>(length);
}

bool ParseRpc(const std::uint8_t* data, std::size_t size, RpcHeader& header, const std::uint8_t*& body,
              std::size_t& bodySize) {
    if (size < kRpcHeaderSize || data[0] != kRpcVersion) {
        return false;
    }
    header.type = data[1];
    header.flags1 = data[2];
    header.little = (data[4] & 0xF0) == kDrepLittle;
    Reader in(data + 8, size - 8);
    std::uint16_t interfaceHint = 0;
    std::uint16_t activityHint = 0;
    std::uint16_t length = 0;
    const bool little = header.little;
    in.Id(header.object, little);
    in.Id(header.interface_id, little);
    in.Id(header.activity, little);
    in.U32(header.boot_time, little);
    in.U32(header.interface_version, little);
    in.U32(header.sequence, little);
    in.U16(header.opnum, little);
    in.U16(interfaceHint, little);
    in.U16(activityHint, little);
    in.U16(length, little);
    in.U16(header.fragment, little);
    if (!in.Ok() || (header.flags1 & kFlagFragment) != 0 || header.fragment != 0 ||
        size - kRpcHeaderSize < length) {
        return false;
    }
    body = data + kRpcHeaderSize;
    bodySize = length;
    return true;
}

Bytes BuildRpc(const RpcHeader& header, const Bytes& body) {
    const bool little = header.little;
    Bytes out{kRpcVersion,
              header.type,
              header.flags1,
              0,
              static_cast<std::uint8_t>(little ? kDrepLittle : 0),
              0,
              0,
              0};
    PutId(out, header.object, little);
    PutId(out, header.interface_id, little);
    PutId(out, header.activity, little);
    PutU32(out, header.boot_time, little);
    PutU32(out, header.interface_version, little);
    PutU32(out, header.sequence, little);
    PutU16(out, header.opnum, little);
    PutU16(out, 0xFFFF, little);
    PutU16(out, 0xFFFF, little);
    PutU16(out, static_cast<std::uint16_t>(body.size()), little);
    PutU16(out, header.fragment, little);
    out.push_back(0);  // no authentication
    out.push_back(0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool ParseRequestArgs(const std::uint8_t* body, std::size_t size, bool little, RequestArgs& args) {
    Reader in(body, size);
    std::uint32_t argsLength = 0;
    std::uint32_t maximumCount = 0;
    std::uint32_t offset = 0;
    std::uint32_t actualCount = 0;
    if (!in.U32(args.args_maximum, little) || !in.U32(argsLength, little) || !in.U32(maximumCount, little) ||
        !in.U32(offset, little) || !in.U32(actualCount, little) || offset != 0 || actualCount > in.Left()) {
        return false;
    }
    args.blocks = body + 20;
    args.size = actualCount;
    return true;
}

Bytes RequestBody(const Bytes& blocks, std::uint32_t argsMaximum, bool little) {
    Bytes out;
    const auto length = static_cast<std::uint32_t>(blocks.size());
    PutU32(out, argsMaximum, little);
    PutU32(out, length, little);
    PutU32(out, argsMaximum, little);
    PutU32(out, 0, little);
    PutU32(out, length, little);
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

bool ParseResponseArgs(const std::uint8_t* body, std::size_t size, bool little, Status& status,
                       const std::uint8_t*& blocks, std::size_t& blocksSize) {
    Reader in(body, size);
    std::uint32_t value = 0;
    std::uint32_t argsLength = 0;
    std::uint32_t maximumCount = 0;
    std::uint32_t offset = 0;
    std::uint32_t actualCount = 0;
    if (!in.U32(value, little)) {
        return false;
    }
    status = {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
              static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    if (!in.U32(argsLength, little) || !in.U32(maximumCount, little) || !in.U32(offset, little) ||
        !in.U32(actualCount, little) || offset != 0 || actualCount > in.Left()) {
        return false;
    }
    blocks = body + 20;
    blocksSize = actualCount;
    return true;
}

Bytes ResponseBody(const Status& status, const Bytes& blocks, std::uint32_t argsMaximum, bool little) {
    Bytes out;
    PutStatus(out, status, little);
    const auto length = static_cast<std::uint32_t>(blocks.size());
    PutU32(out, length, little);
    PutU32(out, std::max(argsMaximum, length), little);
    PutU32(out, 0, little);
    PutU32(out, length, little);
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

bool NextBlock(Reader& reader, Block& block) {
    std::uint16_t length = 0;
    const std::uint8_t* data = nullptr;
    if (!reader.U16(block.type) || !reader.U16(length) || length < 2 || !reader.U8(block.version_high) ||
        !reader.U8(block.version_low) || !reader.Take(length - 2u, data)) {
        return false;
    }
    block.data = data;
    block.size = length - 2u;
    return true;
}

Status ParseConnect(const std::uint8_t* blocks, std::size_t size, ConnectRequest& request) {
    Reader in(blocks, size);
    bool haveAr = false;
    while (in.Left() > 0) {
        Block block;
        if (!NextBlock(in, block)) {
            return ConnectFault(0x01, 0x01);
        }
        Reader content(block.data, block.size);
        if (block.type == kBlockArReq) {
            if (haveAr || !ParseArBlock(content, request.ar)) {
                return ConnectFault(0x01, 0x04);
            }
            haveAr = true;
        } else if (block.type == kBlockIocrReq) {
            IocrRequest iocr;
            const std::uint8_t fault = ParseIocrBlock(content, iocr);
            if (fault != 0 || request.iocrs.size() >= 2) {
                return ConnectFault(0x02, fault != 0 ? fault : 4);
            }
            request.iocrs.push_back(std::move(iocr));
        } else if (block.type == kBlockAlarmCrReq) {
            AlarmCrRequest alarm;
            if (request.alarm || !ParseAlarmBlock(content, alarm)) {
                return ConnectFault(0x04, 0x04);
            }
            request.alarm = alarm;
        } else if (block.type == kBlockExpectedSubmoduleReq) {
            if (!ParseExpectedBlock(content, request.expected)) {
                return ConnectFault(0x03, 0x04);
            }
        }
        // Other blocks (parameter server, multicast, vendor) are not served
        // and are passed over.
    }
    if (!haveAr) {
        return ConnectFault(0x01, 0x04);
    }
    if (!request.alarm) {
        return ConnectFault(0x04, 0x04);
    }
    return {};
}

Bytes ConnectResponseBlocks(const ConnectAnswer& answer) {
    const ConnectRequest& request = *answer.request;
    Bytes out;
    std::size_t begin = BeginBlock(out, kBlockArReq | kBlockResponse);
    PutU16(out, request.ar.type);
    PutId(out, request.ar.ar_uuid);
    PutU16(out, request.ar.session_key);
    PutMac(out, answer.device_mac);
    PutU16(out, kEtherType);
    EndBlock(out, begin);
    for (std::size_t i = 0; i < request.iocrs.size(); ++i) {
        begin = BeginBlock(out, kBlockIocrReq | kBlockResponse);
        PutU16(out, request.iocrs[i].type);
        PutU16(out, request.iocrs[i].reference);
        PutU16(out, answer.frame_ids.at(i));
        EndBlock(out, begin);
    }
    begin = BeginBlock(out, kBlockAlarmCrReq | kBlockResponse);
    PutU16(out, request.alarm->type);
    PutU16(out, answer.alarm_reference);
    PutU16(out, request.alarm->max_data_length);
    EndBlock(out, begin);
    return out;
}

bool ParseRecordHeader(Reader& reader, std::uint16_t blockType, RecordRequest& request) {
    Block block;
    if (!NextBlock(reader, block) || block.type != blockType) {
        return false;
    }
    Reader in(block.data, block.size);
    std::uint16_t padding = 0;
    if (!in.U16(request.sequence) || !in.Id(request.ar_uuid) || !in.U32(request.api) ||
        !in.U16(request.slot) || !in.U16(request.subslot) || !in.U16(padding) || !in.U16(request.index) ||
        !in.U32(request.length) || !in.Skip(kRecordPadding)) {
        return false;
    }
    if (blockType == kBlockWriteReqHeader) {
        return reader.Take(request.length, request.data);
    }
    return true;
}

void PutWriteResponse(Bytes& out, const RecordRequest& request, const Status& status) {
    const std::size_t begin = BeginBlock(out, kBlockWriteReqHeader | kBlockResponse);
    PutRecordAddress(out, request, request.length);
    PutU16(out, 0);  // additional values
    PutU16(out, 0);
    PutStatus(out, status);
    out.insert(out.end(), 16, 0);
    EndBlock(out, begin);
}

void PutReadResponse(Bytes& out, const RecordRequest& request, const Bytes& data) {
    const std::size_t begin = BeginBlock(out, kBlockReadReqHeader | kBlockResponse);
    PutRecordAddress(out, request, static_cast<std::uint32_t>(data.size()));
    PutU16(out, 0);
    PutU16(out, 0);
    out.insert(out.end(), 20, 0);
    EndBlock(out, begin);
    out.insert(out.end(), data.begin(), data.end());
}

bool ParseControl(const std::uint8_t* blocks, std::size_t size, ControlBlock& control) {
    Reader reader(blocks, size);
    Block block;
    if (!NextBlock(reader, block)) {
        return false;
    }
    control.type = block.type;
    Reader in(block.data, block.size);
    std::uint16_t padding = 0;
    return in.U16(padding) && in.Id(control.ar_uuid) && in.U16(control.session_key) && in.U16(padding) &&
           in.U16(control.command) && in.U16(control.properties);
}

Bytes ControlBlockBytes(const ControlBlock& control) {
    Bytes out;
    const std::size_t begin = BeginBlock(out, control.type);
    PutU16(out, 0);
    PutId(out, control.ar_uuid);
    PutU16(out, control.session_key);
    PutU16(out, 0);
    PutU16(out, control.command);
    PutU16(out, control.properties);
    EndBlock(out, begin);
    return out;
}

Bytes Im0Record(const Im0& im0) {
    Bytes out;
    const std::size_t begin = BeginBlock(out, kBlockIm0);
    PutU16(out, im0.vendor_id);
    PutText(out, im0.order_id, 20);
    PutText(out, im0.serial_number, 16);
    PutU16(out, im0.hardware_revision);
    out.push_back(static_cast<std::uint8_t>(im0.software_prefix));
    out.insert(out.end(), im0.software_revision.begin(), im0.software_revision.end());
    PutU16(out, im0.revision_counter);
    PutU16(out, im0.profile_id);
    PutU16(out, im0.profile_specific_type);
    out.insert(out.end(), im0.version.begin(), im0.version.end());
    PutU16(out, im0.supported);
    EndBlock(out, begin);
    return out;
}

namespace {

// One text field of an I&M1 to I&M3 record.
struct ImField {
    std::string Im123::*text;
    std::size_t width;
};
struct ImLayout {
    std::uint16_t index;
    std::uint16_t block;
    std::vector<ImField> fields;
};
const std::vector<ImLayout>& ImLayouts() {
    static const std::vector<ImLayout> layouts{
        {kIndexIm1, kBlockIm1, {{&Im123::tag_function, 32}, {&Im123::tag_location, 22}}},
        {kIndexIm2, kBlockIm2, {{&Im123::date, 16}}},
        {kIndexIm3, kBlockIm3, {{&Im123::descriptor, 54}}},
    };
    return layouts;
}
const ImLayout* FindImLayout(std::uint16_t index) {
    for (const ImLayout& layout : ImLayouts()) {
        if (layout.index == index) {
            return &layout;
        }
    }
    return nullptr;
}

// The size of a record of that layout: block header, then the fields.
std::size_t ImRecordSize(const ImLayout& layout) {
    std::size_t size = 6;
    for (const ImField& field : layout.fields) {
        size += field.width;
    }
    return size;
}

}  // namespace

Bytes ImRecord(const Im123& im, std::uint16_t index) {
    const ImLayout* layout = FindImLayout(index);
    if (layout == nullptr) {
        return {};
    }
    Bytes out;
    const std::size_t begin = BeginBlock(out, layout->block);
    for (const ImField& field : layout->fields) {
        PutText(out, im.*field.text, field.width);
    }
    EndBlock(out, begin);
    return out;
}

bool ParseImRecord(const std::uint8_t* data, std::size_t size, std::uint16_t index, Im123& im) {
    const ImLayout* layout = FindImLayout(index);
    if (layout == nullptr || size != ImRecordSize(*layout)) {
        return false;
    }
    Reader reader(data, size);
    Block block;
    if (!NextBlock(reader, block) || block.type != layout->block || block.version_high != 1 ||
        block.version_low != 0 || reader.Left() != 0) {
        return false;
    }
    Im123 taken = im;
    const std::uint8_t* at = block.data;
    for (const ImField& field : layout->fields) {
        (taken.*field.text).assign(reinterpret_cast<const char*>(at), field.width);
        at += field.width;
    }
    im = std::move(taken);
    return true;
}

Bytes ImRecords(const Im123& im) {
    Bytes out;
    for (const ImLayout& layout : ImLayouts()) {
        const Bytes record = ImRecord(im, layout.index);
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

bool ParseImRecords(const std::uint8_t* data, std::size_t size, Im123& im) {
    Im123 taken = im;
    std::size_t at = 0;
    for (const ImLayout& layout : ImLayouts()) {
        const std::size_t length = ImRecordSize(layout);
        if (size - at < length || !ParseImRecord(data + at, length, layout.index, taken)) {
            return false;
        }
        at += length;
    }
    if (at != size) {
        return false;
    }
    im = std::move(taken);
    return true;
}

}  // namespace Quorvane::outpro::pnio
