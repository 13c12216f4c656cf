#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The connection set-up of a PROFINET IO device: connectionless DCE/RPC
// datagrams on UDP 34964 carrying the IO blocks (big-endian) inside an NDR
// argument array (in the datagram's byte order). Parsers check every count
// and length against the bytes that remain; builders make what the device
// answers or asks.
namespace Quorvane::outpro::pnio {

using Bytes = std::vector<std::uint8_t>;
// A UUID in the byte order of its text form.
using Uuid = std::array<std::uint8_t, 16>;
using Mac = std::array<std::uint8_t, 6>;

constexpr std::uint16_t kRpcPort = 34964;
constexpr std::uint16_t kEtherType = 0x8892;
constexpr std::uint8_t kRpcRequest = 0;
constexpr std::uint8_t kRpcResponse = 2;
constexpr std::uint16_t kOpConnect = 0;
constexpr std::uint16_t kOpRelease = 1;
constexpr std::uint16_t kOpRead = 2;
constexpr std::uint16_t kOpWrite = 3;
constexpr std::uint16_t kOpControl = 4;
constexpr std::uint16_t kOpReadImplicit = 5;

constexpr std::uint16_t kBlockArReq = 0x0101;
constexpr std::uint16_t kBlockIocrReq = 0x0102;
constexpr std::uint16_t kBlockAlarmCrReq = 0x0103;
constexpr std::uint16_t kBlockExpectedSubmoduleReq = 0x0104;
constexpr std::uint16_t kBlockWriteReqHeader = 0x0008;
constexpr std::uint16_t kBlockReadReqHeader = 0x0009;
constexpr std::uint16_t kBlockPrmEndReq = 0x0110;
constexpr std::uint16_t kBlockApplicationReadyReq = 0x0112;
constexpr std::uint16_t kBlockReleaseReq = 0x0114;
constexpr std::uint16_t kBlockResponse = 0x8000;  // added to a request's type
constexpr std::uint16_t kBlockIm0 = 0x0020;
constexpr std::uint16_t kBlockIm1 = 0x0021;
constexpr std::uint16_t kBlockIm2 = 0x0022;
constexpr std::uint16_t kBlockIm3 = 0x0023;
constexpr std::uint16_t kBlockAlarmNotificationHigh = 0x0001;
constexpr std::uint16_t kBlockAlarmNotificationLow = 0x0002;
constexpr std::uint16_t kBlockAlarmAckHigh = 0x8001;
constexpr std::uint16_t kBlockAlarmAckLow = 0x8002;

constexpr std::uint16_t kControlPrmEnd = 0x0001;
constexpr std::uint16_t kControlApplicationReady = 0x0002;
constexpr std::uint16_t kControlRelease = 0x0004;
constexpr std::uint16_t kControlDone = 0x0008;

constexpr std::uint16_t kIocrInput = 1;
constexpr std::uint16_t kIocrOutput = 2;
constexpr std::uint16_t kIndexIm0 = 0xAFF0;
constexpr std::uint16_t kIndexIm1 = 0xAFF1;
constexpr std::uint16_t kIndexIm2 = 0xAFF2;
constexpr std::uint16_t kIndexIm3 = 0xAFF3;
constexpr std::uint16_t kIndexWriteMultiple = 0xE040;

// The interfaces and the device's object of the IO services.
Uuid DeviceInterface();
Uuid ControllerInterface();
Uuid DeviceObject(std::uint16_t instance, std::uint16_t deviceId, std::uint16_t vendorId);

// ErrorCode, ErrorDecode, ErrorCode1, ErrorCode2; all zero: no error.
struct Status {
    std::uint8_t code = 0;
    std::uint8_t decode = 0;
    std::uint8_t code1 = 0;
    std::uint8_t code2 = 0;
    bool Ok() const { return code == 0 && decode == 0 && code1 == 0 && code2 == 0; }
};
// A faulty field of a connect request: which block (1 AR, 2 IOCR, 3 expected
// submodules, 4 alarm CR) and the field's number.
Status ConnectFault(std::uint8_t block, std::uint8_t field);
Status OutOfArResources();
Status RecordInvalidIndex(bool write);
Status RecordFault(bool write, std::uint8_t code1);

// Bounded big-endian reading; a read past the end fails and stays failed.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool U8(std::uint8_t& value);
    bool U16(std::uint16_t& value, bool little = false);
    bool U32(std::uint32_t& value, bool little = false);
    bool Id(Uuid& value, bool little = false);
    bool Bytes6(Mac& value);
    bool Take(std::size_t count, const std::uint8_t*& at);
    bool Skip(std::size_t count);
    std::size_t Left() const { return ok_ ? size_ - at_ : 0; }
    bool Ok() const { return ok_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

void PutU16(Bytes& out, std::uint16_t value, bool little = false);
void PutU32(Bytes& out, std::uint32_t value, bool little = false);
void PutId(Bytes& out, const Uuid& value, bool little = false);
// A block header; the length is patched by EndBlock.
std::size_t BeginBlock(Bytes& out, std::uint16_t type, std::uint8_t versionLow = 0);
void EndBlock(Bytes& out, std::size_t begin);

struct RpcHeader {
    std::uint8_t type = kRpcRequest;
    std::uint8_t flags1 = 0;
    bool little = true;
    Uuid object{};
    Uuid interface_id{};
    Uuid activity{};
    std::uint32_t boot_time = 0;
    std::uint32_t interface_version = 1;
    std::uint32_t sequence = 0;
    std::uint16_t opnum = 0;
    std::uint16_t fragment = 0;
};
// The header and the body it announces; false when the datagram is shorter
// or not a version-4 datagram of one fragment.
bool ParseRpc(const std::uint8_t* data, std::size_t size, RpcHeader& header, const std::uint8_t*& body,
              std::size_t& bodySize);
Bytes BuildRpc(const RpcHeader& header, const Bytes& body);

// The NDR arguments of a request: the blocks and the room the caller offers
// for the answer.
struct RequestArgs {
    std::uint32_t args_maximum = 0;
    const std::uint8_t* blocks = nullptr;
    std::size_t size = 0;
};
bool ParseRequestArgs(const std::uint8_t* body, std::size_t size, bool little, RequestArgs& args);
Bytes RequestBody(const Bytes& blocks, std::uint32_t argsMaximum, bool little);
// A response: its status and blocks; false when malformed.
bool ParseResponseArgs(const std::uint8_t* body, std::size_t size, bool little, Status& status,
                       const std::uint8_t*& blocks, std::size_t& blocksSize);
Bytes ResponseBody(const Status& status, const Bytes& blocks, std::uint32_t argsMaximum, bool little);

struct Block {
    std::uint16_t type = 0;
    std::uint8_t version_high = 0;
    std::uint8_t version_low = 0;
    const std::uint8_t* data = nullptr;  // after the version bytes
    std::size_t size = 0;
};
bool NextBlock(Reader& reader, Block& block);

struct ArRequest {
    std::uint16_t type = 0;
    Uuid ar_uuid{};
    std::uint16_t session_key = 0;
    Mac initiator_mac{};
    Uuid initiator_object{};
    std::uint32_t properties = 0;
    std::uint16_t activity_timeout = 0;
    std::uint16_t udp_rt_port = 0;
    std::string station_name;
};
struct IoObject {
    std::uint16_t slot = 0;
    std::uint16_t subslot = 0;
    std::uint16_t offset = 0;
};
struct IocrRequest {
    std::uint16_t type = 0;
    std::uint16_t reference = 0;
    std::uint16_t lt = 0;
    std::uint32_t properties = 0;
    std::uint16_t data_length = 0;
    std::uint16_t frame_id = 0;
    std::uint16_t send_clock = 0;
    std::uint16_t reduction = 0;
    std::uint16_t phase = 0;
    std::uint16_t watchdog = 0;
    std::uint16_t data_hold = 0;
    Mac multicast{};
    std::vector<IoObject> data;  // API 0 only
    std::vector<IoObject> iocs;
};
struct AlarmCrRequest {
    std::uint16_t type = 0;
    std::uint16_t lt = 0;
    std::uint32_t properties = 0;
    std::uint16_t timeout_factor = 0;
    std::uint16_t retries = 0;
    std::uint16_t local_reference = 0;
    std::uint16_t max_data_length = 0;
};
struct ExpectedSubmodule {
    std::uint16_t slot = 0;
    std::uint32_t module_id = 0;
    std::uint16_t subslot = 0;
    std::uint32_t submodule_id = 0;
    std::uint16_t properties = 0;
    std::uint16_t input_length = 0;
    std::uint16_t output_length = 0;
};
struct ConnectRequest {
    ArRequest ar;
    std::vector<IocrRequest> iocrs;
    std::optional<AlarmCrRequest> alarm;
    std::vector<ExpectedSubmodule> expected;
};
Status ParseConnect(const std::uint8_t* blocks, std::size_t size, ConnectRequest& request);

struct ConnectAnswer {
    const ConnectRequest* request = nullptr;
    Mac device_mac{};
    std::vector<std::uint16_t> frame_ids;  // one per IOCR, in request order
    std::uint16_t alarm_reference = 0;
};
Bytes ConnectResponseBlocks(const ConnectAnswer& answer);

struct RecordRequest {
    std::uint16_t sequence = 0;
    Uuid ar_uuid{};
    std::uint32_t api = 0;
    std::uint16_t slot = 0;
    std::uint16_t subslot = 0;
    std::uint16_t index = 0;
    std::uint32_t length = 0;  // write: the data's; read: the most wanted
    const std::uint8_t* data = nullptr;
};
// One record header of the given block type (and, for writes, its data);
// the reader stands behind it.
bool ParseRecordHeader(Reader& reader, std::uint16_t blockType, RecordRequest& request);
void PutWriteResponse(Bytes& out, const RecordRequest& request, const Status& status);
void PutReadResponse(Bytes& out, const RecordRequest& request, const Bytes& data);

struct ControlBlock {
    std::uint16_t type = 0;
    Uuid ar_uuid{};
    std::uint16_t session_key = 0;
    std::uint16_t command = 0;
    std::uint16_t properties = 0;
};
bool ParseControl(const std::uint8_t* blocks, std::size_t size, ControlBlock& control);
Bytes ControlBlockBytes(const ControlBlock& control);

struct Im0 {
    std::uint16_t vendor_id = 0;
    std::string order_id;
    std::string serial_number;
    std::uint16_t hardware_revision = 0;
    char software_prefix = 'V';
    std::array<std::uint8_t, 3> software_revision{};
    std::uint16_t revision_counter = 0;
    std::uint16_t profile_id = 0;
    std::uint16_t profile_specific_type = 0;
    std::array<std::uint8_t, 2> version{};
    std::uint16_t supported = 0;
};
Bytes Im0Record(const Im0& im0);

// The texts of I&M1 to I&M3, the controller's to write. A record carries
// each blank-padded to its field's width (32, 22, 16 and 54 characters).
struct Im123 {
    std::string tag_function;
    std::string tag_location;
    std::string date;
    std::string descriptor;
};
// The record of index 0xAFF1, 0xAFF2 or 0xAFF3; empty for any other index.
Bytes ImRecord(const Im123& im, std::uint16_t index);
// A written record of that index, block header and fields with nothing
// after them, taken into `im`; false (im unchanged) when it is not one.
bool ParseImRecord(const std::uint8_t* data, std::size_t size, std::uint16_t index, Im123& im);
// The three records back to back, I&M1 first: how the device keeps them;
// the reader wants exactly that.
Bytes ImRecords(const Im123& im);
bool ParseImRecords(const std::uint8_t* data, std::size_t size, Im123& im);

}  // namespace Quorvane::outpro::pnio
