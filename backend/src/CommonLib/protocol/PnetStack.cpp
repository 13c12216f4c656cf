/*
 * Runs the device side of a PROFINET IO connection on top of a frame link. HandlePeriodic drives
 * it: it drains datagrams into HandleDatagram and Ethernet frames into HandleFrame, then runs the
 * timers and sends the input frame. A relation starts in Connect, gets its parameters through
 * Write and Control, is announced ready by ApplicationReady, and ends in EndAr. The relation lives
 * in ar_, where arep 0 means none, while the plugged submodules and their data buffers live in
 * subslots_ and outlast it. The application has to plug its submodules before or during the
 * expected-module callbacks, since Connect checks the controller's request against them.
 */
#include "CommonLib/protocol/PnetStack.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace Quorvane::outpro {
namespace {

// DCP, cyclic and alarm frames share this EtherType; HandleFrame tells them apart by the 16-bit
// frame id that follows it.
constexpr std::uint16_t kEtherTypeProfinet = 0x8892;
constexpr std::uint16_t kEtherTypeVlan = 0x8100;
constexpr std::uint16_t kFrameIdIdentifyRequest = 0xFEFE;
constexpr std::uint16_t kFrameIdIdentifyResponse = 0xFEFF;
constexpr std::uint16_t kFrameIdGetSet = 0xFEFD;
constexpr std::uint8_t kServiceGet = 3;
constexpr std::uint8_t kServiceSet = 4;
constexpr std::uint8_t kServiceIdentify = 5;
constexpr std::uint8_t kServiceTypeRequest = 0;
constexpr std::uint8_t kServiceTypeSuccess = 1;
constexpr std::uint8_t kOptionIp = 1;
constexpr std::uint8_t kOptionDevice = 2;
constexpr std::uint8_t kOptionControl = 5;
constexpr std::uint8_t kOptionAll = 0xFF;
constexpr std::uint8_t kDcpErrorSuboptionNotSet = 3;
constexpr std::uint8_t kDcpErrorOptionUnsupported = 1;
// With 16 bytes of addresses, EtherType and frame id before it and 4 status bytes after it, 40
// data bytes make 60, the shortest Ethernet frame without its checksum. SendInputFrame relies on
// this and adds no padding.
constexpr std::size_t kMinCsdu = 40;
constexpr std::size_t kMaxCsdu = 1440;
constexpr std::uint16_t kFrameIdAlarmHigh = 0xFC01;
constexpr std::uint16_t kFrameIdAlarmLow = 0xFE01;
// Bounds both the data passed to write_ind and the buffer offered to read_ind. It also keeps the
// casts of these lengths to 16 bits lossless.
constexpr std::size_t kMaxRecordLength = 4096;
constexpr std::uint8_t kRtaData = 1;
constexpr std::uint8_t kRtaAck = 3;
constexpr std::uint8_t kRtaError = 4;
// The high nibble of the PDU type byte: SendAlarmPdu joins it with the type, so a data PDU carries
// 0x11, and HandleAlarmFrame masks it off again.
constexpr std::uint8_t kRtaVersion = 0x10;
constexpr std::uint8_t kDataStatusValid = 0x04;
constexpr std::uint8_t kDataStatusRun = 0x10;
// Our alarm endpoint, and the RPC answer of a closed datagram: flags last
// fragment and no fragment acknowledge.
constexpr std::uint16_t kAlarmReference = 0x0001;
constexpr std::uint8_t kRpcFlagsResponse = 0x0A;
constexpr std::uint8_t kRpcFlagsIdempotent = 0x20;
// The controller's RPC server, where the application-ready request goes.
constexpr auto kReadyRetry = std::chrono::seconds(1);
// Counts the first sending too. With one try a second, the relation is aborted about ten seconds
// after ApplicationReady if no usable answer comes.
constexpr int kReadyTries = 10;
// The shortest data hold a connection gets, so a busy machine does not
// end a relation whose controller is still there.
constexpr auto kMinDataHold = std::chrono::seconds(3);
// Frames and events taken per periodic call, so a flood does not hold the
// stack thread.
constexpr int kMaxPerCall = 64;

// Reads two bytes without a bounds check, so the caller must have compared the frame size first.
// Bytes 0x88 0x92 give 0x8892.
std::uint16_t Be16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] << 8 | at[1]);
}
std::uint32_t Be32(const std::uint8_t* at) {
    // The casts come before the shifts because a byte of 0x80 or more shifted left by 24 would not
    // fit a signed int.
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
           static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}
using pnio::PutU16;
using pnio::PutU32;

// A response block: option, suboption, length, block info, data, padding.
void PutBlock(std::vector<std::uint8_t>& out, std::uint8_t option, std::uint8_t suboption, std::uint16_t info,
              const std::uint8_t* data, std::size_t size) {
    out.push_back(option);
    out.push_back(suboption);
    // The length counts the two bytes of block info but not the padding. A five-character name
    // gives length 7 and 11 bytes, which one zero byte rounds up to 12.
    PutU16(out, static_cast<std::uint16_t>(size + 2));
    PutU16(out, info);
    out.insert(out.end(), data, data + size);
    // Testing the whole buffer's size works because each block starts at an even offset, the one
    // before it having been padded the same way.
    if (out.size() % 2 != 0) {
        out.push_back(0);
    }
}

}  // namespace

// The boot time is the seconds since the epoch, cut to 32 bits and taken once, so requests and
// answers built later carry the same value for the life of the object.
PnetStack::PnetStack(Config config, Callbacks callbacks, std::shared_ptr<PnetFrameLink> link)
    : config_(std::move(config)),
      callbacks_(std::move(callbacks)),
      link_(std::move(link)),
      boot_time_(static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                                std::chrono::system_clock::now().time_since_epoch())
                                                .count())) {}

// Accepts dot-separated labels of 1 to 63 characters from a-z, 0-9 and '-', with no '-' at either
// end of a label. "plc-1.line2" passes; "Plc", "a..b" and "-a" do not. HandleDcp takes a new name
// only when this agrees.
bool PnetStack::ValidStationName(const std::string& name) {
    if (name.empty() || name.size() > kMaxStationName) {
        return false;
    }
    std::size_t start = 0;
    // The loop also runs for start equal to the size. After "a." start is 2, the label found there
    // is empty, and the name is refused; with a plain less-than a trailing dot would get through.
    while (start <= name.size()) {
        // Without a further dot find returns npos, which min turns into the end of the name.
        const std::size_t end = std::min(name.find('.', start), name.size());
        const std::size_t length = end - start;
        // The empty label has to be tested first: for ".a" end is 0, and name[end - 1] would index
        // before the string.
        if (length == 0 || length > 63 || name[start] == '-' || name[end - 1] == '-') {
            return false;
        }
        for (std::size_t i = start; i < end; ++i) {
            const char c = name[i];
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

// Plugging into a used slot overwrites the module's id and leaves the slot's submodules as they
// are. The API argument is ignored.
int PnetStack::PlugModule(std::uint32_t, std::uint16_t slot, std::uint32_t moduleId) {
    modules_[slot] = moduleId;
    return 0;
}

// Takes the slot's submodules along with the module, and reports success even when the slot was
// empty.
int PnetStack::PullModule(std::uint32_t, std::uint16_t slot) {
    modules_.erase(slot);
    for (auto at = subslots_.begin(); at != subslots_.end();) {
        // erase returns the iterator behind the removed entry, so the loop never steps from an
        // invalid one.
        at = at->first.first == slot ? subslots_.erase(at) : std::next(at);
    }
    return 0;
}

// Needs PlugModule for the slot first and returns -1 otherwise. The buffer sizes set here are the
// data lengths that PlugExpected and CheckConnect later hold the controller to. Plugging an
// occupied subslot replaces the whole entry, its data and status bytes included.
int PnetStack::PlugSubmodule(std::uint32_t, std::uint16_t slot, std::uint16_t subslot, std::uint32_t moduleId,
                             std::uint32_t submoduleId, Dir direction, std::uint16_t inputLength,
                             std::uint16_t outputLength) {
    if (modules_.count(slot) == 0) {
        return -1;
    }
    Subslot plugged;
    plugged.module_id = moduleId;
    plugged.submodule_id = submoduleId;
    plugged.direction = direction;
    // Just the buffer of the submodule's own direction gets a size. A direction that is neither
    // input nor output leaves both empty, and such a submodule then exchanges status bytes alone.
    plugged.input.assign(direction == kInput ? inputLength : 0, 0);
    plugged.output.assign(direction == kOutput ? outputLength : 0, 0);
    subslots_[{slot, subslot}] = std::move(plugged);
    return 0;
}

// May be called while a relation is open: the relation's object lists keep naming the subslot, and
// the cyclic code skips entries it no longer finds.
int PnetStack::PullSubmodule(std::uint32_t, std::uint16_t slot, std::uint16_t subslot) {
    return subslots_.erase({slot, subslot}) != 0 ? 0 : -1;
}

// Stores the data and provider status that SendInputFrame copies into each following frame until
// they are set again. The length must equal the plugged length exactly; on -1 nothing has changed.
int PnetStack::InputSetDataAndIops(std::uint16_t slot, std::uint16_t subslot, const std::uint8_t* data,
                                   std::uint16_t length, std::uint8_t iops) {
    const auto found = subslots_.find({slot, subslot});
    // Refusing outputs instead of demanding inputs lets a submodule without data set its status:
    // its buffer is empty, so length 0 fits and data may be null.
    if (found == subslots_.end() || found->second.direction == kOutput ||
        length != found->second.input.size() || (length != 0 && data == nullptr)) {
        return -1;
    }
    if (length != 0) {
        std::memcpy(found->second.input.data(), data, length);
    }
    found->second.iops = iops;
    return 0;
}

// Gives the consumer status the controller last sent for this input. Connect resets it to
// kIoxsBad, so it stays bad until HandleCyclic has taken a frame. On -1 iocs is left untouched.
int PnetStack::InputGetIocs(std::uint16_t slot, std::uint16_t subslot, std::uint8_t& iocs) const {
    const auto found = subslots_.find({slot, subslot});
    if (found == subslots_.end() || found->second.direction != kInput) {
        return -1;
    }
    iocs = found->second.iocs;
    return 0;
}

// length is the caller's room on entry and the number of bytes copied on return. The caller must
// look at iops before using the data, since HandleCyclic stores the bytes even when the controller
// has stopped and marks them bad.
int PnetStack::OutputGetDataAndIops(std::uint16_t slot, std::uint16_t subslot, bool& isNew,
                                    std::uint8_t* data, std::uint16_t& length, std::uint8_t& iops) {
    const auto found = subslots_.find({slot, subslot});
    if (found == subslots_.end() || found->second.direction != kOutput ||
        length < found->second.output.size()) {
        return -1;
    }
    Subslot& sub = found->second;
    std::memcpy(data, sub.output.data(), sub.output.size());
    length = static_cast<std::uint16_t>(sub.output.size());
    iops = sub.output_iops;
    isNew = sub.output_new;
    // Reading clears the mark. HandleCyclic sets it again for each frame it takes, even when the
    // bytes are the same as before.
    sub.output_new = false;
    return 0;
}

// The status is not sent at once; SendInputFrame puts it at the offset the controller named for
// this output.
int PnetStack::OutputSetIocs(std::uint16_t slot, std::uint16_t subslot, std::uint8_t iocs) {
    const auto found = subslots_.find({slot, subslot});
    if (found == subslots_.end() || found->second.direction != kOutput) {
        return -1;
    }
    found->second.own_iocs = iocs;
    return 0;
}

int PnetStack::SetProviderState(bool run) {
    // Gates the input frames in HandlePeriodic. EndAr clears it, so it has to be set again for
    // each new relation.
    provider_run_ = run;
    return 0;
}

// Asks the controller to confirm that the application is ready. The datagram is kept in ar_ so
// that HandlePeriodic can repeat it, and HandleRpcResponse finishes the exchange.
int PnetStack::ApplicationReady(std::uint32_t arep) {
    // Zero is tested on its own because an idle ar_ also has arep 0 and would match it.
    if (arep == 0 || arep != ar_.arep) {
        return -1;
    }
    pnio::ControlBlock ready;
    ready.type = pnio::kBlockApplicationReadyReq;
    ready.ar_uuid = ar_.request.ar_uuid;
    ready.session_key = ar_.request.session_key;
    ready.command = pnio::kControlApplicationReady;
    pnio::RpcHeader header;
    header.type = pnio::kRpcRequest;
    header.flags1 = kRpcFlagsIdempotent;
    // Our own request uses the byte order of the controller's connect request.
    header.little = ar_.little;
    header.object = ar_.request.initiator_object;
    header.interface_id = pnio::ControllerInterface();
    header.activity = NewActivity();
    header.boot_time = boot_time_;
    header.opnum = pnio::kOpControl;
    // HandleRpcResponse recognises the answer by this id.
    ar_.ready_activity = header.activity;
    ar_.ready_request =
        pnio::BuildRpc(header, pnio::RequestBody(pnio::ControlBlockBytes(ready), kMaxCsdu, ar_.little));
    // A count above zero marks the request as sent; it arms both the retry in HandlePeriodic and
    // the acceptance of an answer.
    ar_.ready_tries = 1;
    ar_.ready_sent = Clock::now();
    link_->SendDatagram(ar_.controller, ar_.ready_request);
    return 0;
}

// Answers an alarm passed to alarm_ind, whose argument array can be handed back unchanged. The
// controller's acknowledgement of this PDU arrives in HandleAlarmFrame and leads to alarm_ack_cnf
// and alarm_cnf.
int PnetStack::AlarmSendAck(std::uint32_t arep, const std::array<std::uint32_t, 4>& arg) {
    if (arep == 0 || arep != ar_.arep) {
        return -1;
    }
    // arg: API, slot and subslot, alarm type, alarm specifier.
    std::vector<std::uint8_t> ack;
    // The acknowledgement keeps the priority of the last notification, which is known from the
    // frame id it came with.
    const std::size_t begin = pnio::BeginBlock(
        ack, ar_.alarm_frame_id == kFrameIdAlarmHigh ? pnio::kBlockAlarmAckHigh : pnio::kBlockAlarmAckLow);
    // The order in the block differs from the order in arg: alarm type, API, slot, subslot,
    // specifier.
    pnio::PutU16(ack, static_cast<std::uint16_t>(arg[2]));
    pnio::PutU32(ack, arg[0]);
    // The slot is the upper half of arg[1] and the subslot the lower: 0x00020001 is slot 2,
    // subslot 1.
    pnio::PutU16(ack, static_cast<std::uint16_t>(arg[1] >> 16));
    pnio::PutU16(ack, static_cast<std::uint16_t>(arg[1]));
    pnio::PutU16(ack, static_cast<std::uint16_t>(arg[3]));
    pnio::PutU32(ack, 0);  // status: done
    pnio::EndBlock(ack, begin);
    // The number has 15 bits, so 0x7FFF is followed by 0. It must advance before SendAlarmPdu,
    // which writes it into the header, and HandleAlarmFrame compares the acknowledgement with it.
    ar_.alarm_send_sequence = static_cast<std::uint16_t>((ar_.alarm_send_sequence + 1) & 0x7FFF);
    ar_.alarm_ack_pending = true;
    SendAlarmPdu(kRtaData, 0x11, ack);  // window 1, acknowledge wanted
    return 0;
}

int PnetStack::ArAbort(std::uint32_t arep) {
    if (arep == 0 || arep != ar_.arep) {
        return -1;
    }
    // The controller learns of the abort on its alarm endpoint.
    SendAlarmPdu(kRtaError, 0x01, {0xCF, 0x81, 0xFD, 0x05});
    // Comes after the PDU because EndAr clears the alarm references and sequence numbers the PDU
    // is built from. With false the application gets the abort state but no release_ind.
    EndAr(false);
    return 0;
}

// The one way a relation ends, whether by release, abort or the controller's error PDU. Submodules
// stay plugged, and a call without a relation does nothing.
void PnetStack::EndAr(bool released) {
    // Copied because ar_ is reset before state_ind needs the number. release_ind still sees the
    // relation in place, while state_ind finds the stack idle and ready for another Connect.
    const std::uint32_t arep = ar_.arep;
    if (arep == 0) {
        return;
    }
    if (released && callbacks_.release_ind) {
        callbacks_.release_ind(arep);
    }
    ar_ = Ar{};
    provider_run_ = false;
    if (callbacks_.state_ind) {
        callbacks_.state_ind(arep, kAbort);
    }
}

pnio::Uuid PnetStack::NewActivity() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    pnio::Uuid id{};
    // Mixing in a running count makes the id depend on more than the generator, which is seeded
    // once per thread.
    const std::uint64_t high = random() ^ ++activity_count_;
    const std::uint64_t low = random();
    for (int i = 0; i < 8; ++i) {
        id[i] = static_cast<std::uint8_t>(high >> (8 * i));
        id[8 + i] = static_cast<std::uint8_t>(low >> (8 * i));
    }
    // The upper nibble becomes 4 and the lower stays random: 0xAB turns into 0x4B. The next line
    // likewise fixes the top two bits of byte 8 to 10, so 0xFF turns into 0xBF.
    id[6] = static_cast<std::uint8_t>((id[6] & 0x0F) | 0x40);  // random, version 4
    id[8] = static_cast<std::uint8_t>((id[8] & 0x3F) | 0x80);
    return id;
}

// Answers the controller's RPC requests and passes responses on to HandleRpcResponse. A request
// whose arguments parse gets an answer even when its handler refuses it; an unreadable one is
// counted and dropped.
void PnetStack::HandleDatagram(const std::uint8_t* data, std::size_t size, const PnetEndpoint& from) {
    pnio::RpcHeader header;
    const std::uint8_t* body = nullptr;
    std::size_t bodySize = 0;
    if (!pnio::ParseRpc(data, size, header, body, bodySize)) {
        ++malformed_;
        return;
    }
    if (header.type == pnio::kRpcResponse) {
        HandleRpcResponse(header, body, bodySize);
        return;
    }
    // Requests for another interface are dropped without an answer.
    if (header.type != pnio::kRpcRequest || header.interface_id != pnio::DeviceInterface()) {
        return;
    }
    // A controller repeats a request whose answer it missed: the same answer.
    if (last_answer_.valid && last_answer_.activity == header.activity &&
        last_answer_.sequence == header.sequence) {
        // The handlers must not run twice for one request: a repeated connect would find its own
        // relation open and be refused, and a repeated release would find none.
        link_->SendDatagram(from, last_answer_.datagram);
        return;
    }
    pnio::RequestArgs args;
    if (!pnio::ParseRequestArgs(body, bodySize, header.little, args)) {
        ++malformed_;
        return;
    }
    Answer answer;
    switch (header.opnum) {
        case pnio::kOpConnect:
            answer = Connect(args, from, header.little);
            break;
        case pnio::kOpRelease:
            answer = Control(args, true);
            break;
        case pnio::kOpRead:
        case pnio::kOpReadImplicit:
            // The implicit read differs in needing no relation.
            answer = Read(args, header.opnum == pnio::kOpReadImplicit);
            break;
        case pnio::kOpWrite:
            answer = Write(args);
            break;
        case pnio::kOpControl:
            answer = Control(args, false);
            break;
        default:
            answer.status = {0xDB, 0x81, 0x3D, 0x01};  // no such operation
            break;
    }
    // Copying the request header echoes its activity, sequence, operation, object and byte order,
    // by which the controller matches the answer.
    pnio::RpcHeader response = header;
    response.type = pnio::kRpcResponse;
    response.flags1 = kRpcFlagsResponse;
    response.boot_time = boot_time_;
    // A single answer is kept, that of the latest request. It is stored outside ar_, so the answer
    // to a release can still be repeated after the relation is gone.
    last_answer_.activity = header.activity;
    last_answer_.sequence = header.sequence;
    last_answer_.datagram = pnio::BuildRpc(
        response, pnio::ResponseBody(answer.status, answer.blocks, args.args_maximum, header.little));
    last_answer_.valid = true;
    // The handler has already run its callbacks by now, so connect_ind and dcontrol_ind happen
    // before the controller has its answer.
    link_->SendDatagram(from, last_answer_.datagram);
}

// Offers each expected module and submodule to the application, which may plug it from within the
// callback, and then compares the result with what the controller expects.
pnio::Status PnetStack::PlugExpected(const pnio::ConnectRequest& request) {
    std::uint16_t lastSlot = 0xFFFF;
    for (const auto& expected : request.expected) {
        int result = 0;
        // A module is announced once for a run of entries with the same slot: slots 0, 0, 1 lead
        // to two calls. The submodule callback runs for each entry unless the module was refused.
        if (expected.slot != lastSlot && callbacks_.exp_module_ind) {
            result = callbacks_.exp_module_ind(0, expected.slot, expected.module_id);
            lastSlot = expected.slot;
        }
        if (result == 0 && callbacks_.exp_submodule_ind) {
            result = callbacks_.exp_submodule_ind(0, expected.slot, expected.subslot, expected.module_id,
                                                  expected.submodule_id);
        }
        // Looked up after the callbacks, since they may just have plugged this submodule.
        const auto plugged = subslots_.find({expected.slot, expected.subslot});
        // A submodule we do not have, or whose data lengths differ from ours.
        if (result != 0 || plugged == subslots_.end() ||
            plugged->second.input.size() != expected.input_length ||
            plugged->second.output.size() != expected.output_length) {
            return pnio::ConnectFault(0x03, 0x06);
        }
    }
    return {};
}

// Checks the two cyclic connections against the plugged submodules. It has to run after
// PlugExpected, because directions and lengths come from subslots_. What it establishes, Connect
// relies on when it fills ar_.input and ar_.output.
pnio::Status PnetStack::CheckConnect(const pnio::ConnectRequest& request) {
    // Two connections of different types, each found below to be input or output, leave exactly
    // one of each.
    if (request.iocrs.size() != 2 || request.iocrs[0].type == request.iocrs[1].type) {
        return pnio::ConnectFault(0x02, 0x04);
    }
    for (const auto& iocr : request.iocrs) {
        const bool input = iocr.type == pnio::kIocrInput;
        if ((!input && iocr.type != pnio::kIocrOutput) || iocr.lt != kEtherTypeProfinet) {
            return pnio::ConnectFault(0x02, input ? 0x06 : 0x04);
        }
        if (iocr.data_length < kMinCsdu || iocr.data_length > kMaxCsdu) {
            return pnio::ConnectFault(0x02, 0x08);
        }
        // Send clock times reduction is the cycle in units of 31.25 microseconds: 32 times 4 is
        // 128 units, or 4 ms. The 32-bit factor keeps the product of two 16-bit values from
        // overflowing. A zero in either would mean a cycle of no length.
        if (iocr.send_clock == 0 || iocr.reduction == 0 ||
            std::uint32_t{iocr.send_clock} * iocr.reduction < config_.min_device_interval) {
            return pnio::ConnectFault(0x02, 0x0B);
        }
        // Just the output id is judged, as received frames are matched by it; Connect picks an
        // input id itself if the controller's is out of range.
        if (!input && (iocr.frame_id < 0x8000 || iocr.frame_id > 0xFBFF)) {
            return pnio::ConnectFault(0x02, 0x09);
        }
        // Each object at its offset with its status byte inside the frame,
        // naming a plugged submodule of the right direction.
        for (const auto& object : iocr.data) {
            const auto found = subslots_.find({object.slot, object.subslot});
            if (found == subslots_.end()) {
                return pnio::ConnectFault(0x02, 0x14);
            }
            const Subslot& sub = found->second;
            const bool isOutput = sub.direction == kOutput;
            const std::size_t length = isOutput ? sub.output.size() : sub.input.size();
            // The extra 1 is the status byte behind the data. In a 40-byte frame one data byte at
            // offset 38 just fits, 38 + 1 + 1 = 40, while offset 39 is refused. The first test
            // refuses an output submodule in the input connection and the reverse.
            if (isOutput == input || std::size_t{object.offset} + length + 1 > iocr.data_length) {
                return pnio::ConnectFault(0x02, 0x14);
            }
        }
        for (const auto& object : iocr.iocs) {
            const auto found = subslots_.find({object.slot, object.subslot});
            // Consumer status travels against the data: the input frame carries our status for
            // outputs, and the output frame carries the controller's status for inputs.
            if (found == subslots_.end() || (found->second.direction == kOutput) != input ||
                std::size_t{object.offset} + 1 > iocr.data_length) {
                return pnio::ConnectFault(0x02, 0x15);
            }
        }
    }
    return {};
}

// Opens a relation in two phases: the request is parsed and checked first, and ar_ is filled only
// once all checks have passed, so a refused request leaves the stack idle.
PnetStack::Answer PnetStack::Connect(const pnio::RequestArgs& args, const PnetEndpoint& from, bool little) {
    Answer answer;
    if (ar_.arep != 0) {
        answer.status = pnio::OutOfArResources();  // one connection at a time
        return answer;
    }
    pnio::ConnectRequest request;
    answer.status = pnio::ParseConnect(args.blocks, args.size, request);
    if (answer.status.Ok()) {
        answer.status = PlugExpected(request);
    }
    if (answer.status.Ok()) {
        answer.status = CheckConnect(request);
    }
    if (!answer.status.Ok()) {
        return answer;
    }
    ar_ = Ar{};
    // Runs through 1 to 65535 and skips 0, which means no relation: 65535 % 65535 + 1 is 1 again.
    next_arep_ = next_arep_ % 0xFFFF + 1;
    ar_.arep = next_arep_;
    ar_.request = request.ar;
    ar_.little = little;
    // The answer to this request goes to the port it came from, but our own ready request goes to
    // the controller's RPC server port.
    ar_.controller = {from.ip, pnio::kRpcPort};
    ar_.controller_alarm_reference = request.alarm->local_reference;
    pnio::ConnectAnswer made;
    made.request = &request;
    made.device_mac = link_->Mac();
    made.alarm_reference = kAlarmReference;
    for (const auto& iocr : request.iocrs) {
        // CheckConnect has made sure that there is one of each, so neither is filled twice or left
        // empty.
        CyclicCr& cr = iocr.type == pnio::kIocrInput ? ar_.input : ar_.output;
        cr.frame_id = iocr.frame_id;
        // The input frame's id is the device's to give when the controller
        // leaves it open.
        if (iocr.type == pnio::kIocrInput && (cr.frame_id < 0x8000 || cr.frame_id > 0xFBFF)) {
            // The low 12 bits of the reference keep the id between 0x8000 and 0x8FFF; reference 1
            // gives 0x8001.
            cr.frame_id = static_cast<std::uint16_t>(0x8000 | (iocr.reference & 0x0FFF));
        }
        cr.data_length = iocr.data_length;
        cr.data = iocr.data;
        cr.iocs = iocr.iocs;
        cr.cycle_units = std::uint32_t{iocr.send_clock} * iocr.reduction;
        cr.data_hold = iocr.data_hold;
        // The id is taken after the replacement above, so the response tells the controller which
        // id our input frames will carry.
        made.frame_ids.push_back(cr.frame_id);
    }
    // Starting with a full cycle elapsed makes the first tick after SetProviderState(true) send at
    // once.
    ar_.input_elapsed = ar_.input.cycle_units;  // the first tick with data sends
    controller_mac_ = request.ar.initiator_mac;
    for (auto& [key, sub] : subslots_) {
        // Values left from an earlier controller must not pass for current ones, so both statuses
        // stay bad and the outputs zero until HandleCyclic takes a frame.
        sub.iocs = kIoxsBad;
        sub.output_iops = kIoxsBad;
        std::fill(sub.output.begin(), sub.output.end(), 0);
    }
    answer.blocks = pnio::ConnectResponseBlocks(made);
    if (callbacks_.connect_ind) {
        callbacks_.connect_ind(ar_.arep);
    }
    if (callbacks_.state_ind) {
        callbacks_.state_ind(ar_.arep, kStartup);
    }
    return answer;
}

// Carries out one write, either alone or as part of a multiple write, and returns its status for
// the response block.
pnio::Status PnetStack::WriteOne(const pnio::RecordRequest& record) {
    if (subslots_.count({record.slot, record.subslot}) == 0 || record.api != 0) {
        return pnio::RecordFault(true, 0xB2);  // no such slot or subslot
    }
    // Must come before the index limit below, because the I&M indexes, 0xAFF1 to 0xAFF3, lie above
    // 0x8000 and would be refused there.
    if (ImServed(record.index)) {
        return WriteIm(record);
    }
    // Records of the application only: the standard records of the
    // interface and ports are not served.
    if (record.index >= 0x8000 || record.length > kMaxRecordLength) {
        return pnio::RecordInvalidIndex(true);
    }
    // Without a write callback the record is refused like one the application rejects.
    const int result = callbacks_.write_ind
                           ? callbacks_.write_ind(ar_.arep, record.slot, record.subslot, record.index,
                                                  record.data, static_cast<std::uint16_t>(record.length))
                           : -1;
    return result == 0 ? pnio::Status{} : pnio::RecordFault(true, 0xB8);
}

bool PnetStack::ImServed(std::uint16_t index) const {
    // Bit n of the supported mask stands for I&Mn: index 0xAFF2 tests bit 2. I&M0 is outside this
    // range, and Read serves it without asking the mask.
    return index >= pnio::kIndexIm1 && index <= pnio::kIndexIm3 &&
           (config_.im0.supported >> (index - pnio::kIndexIm0) & 1) != 0;
}

pnio::Status PnetStack::WriteIm(const pnio::RecordRequest& record) {
    // The records have fixed widths, so building our own record of that index gives the one length
    // that is accepted.
    if (record.length != pnio::ImRecord(config_.im123, record.index).size()) {
        return pnio::RecordFault(true, 0xB1);  // write length error
    }
    // The parsing works on a copy that also holds the other texts. A malformed record or a refusal
    // by im_changed therefore leaves the configuration as it was, and im_changed sees the full
    // set.
    pnio::Im123 written = config_.im123;
    if (!pnio::ParseImRecord(record.data, record.length, record.index, written)) {
        return pnio::RecordFault(true, 0xB8);  // invalid parameter
    }
    if (config_.im_changed && !config_.im_changed(written)) {
        return pnio::RecordFault(true, 0xA1);  // application write error: nothing kept
    }
    config_.im123 = std::move(written);
    return {};
}

// Serves a single write or a multiple write. A header that does not parse is answered with a
// status alone, since there is no record to echo in a response block.
PnetStack::Answer PnetStack::Write(const pnio::RequestArgs& args) {
    Answer answer;
    pnio::Reader in(args.blocks, args.size);
    pnio::RecordRequest record;
    if (!pnio::ParseRecordHeader(in, pnio::kBlockWriteReqHeader, record)) {
        answer.status = pnio::RecordFault(true, 0xB8);
        return answer;
    }
    if (!SameAr(record.ar_uuid)) {
        answer.status = pnio::RecordFault(true, 0xB5);  // no such relation
        pnio::PutWriteResponse(answer.blocks, record, answer.status);
        return answer;
    }
    if (record.index != pnio::kIndexWriteMultiple) {
        answer.status = WriteOne(record);
        pnio::PutWriteResponse(answer.blocks, record, answer.status);
        return answer;
    }
    // Several writes in one: each header with its data, 4-byte aligned.
    std::vector<std::uint8_t> inner;
    // For a multiple write the outer record's data is itself a row of write headers, read here
    // with bounds of its own.
    pnio::Reader each(record.data, record.length);
    while (each.Left() > 0) {
        pnio::RecordRequest one;
        if (!pnio::ParseRecordHeader(each, pnio::kBlockWriteReqHeader, one)) {
            // Writes before the unreadable header have already taken effect, and their results
            // stay in the answer.
            answer.status = pnio::RecordFault(true, 0xB8);
            break;
        }
        // Each inner header names its relation itself and is checked on its own.
        const pnio::Status status = SameAr(one.ar_uuid) ? WriteOne(one) : pnio::RecordFault(true, 0xB5);
        // The first failure becomes the status of the whole request; the writes after it are still
        // carried out and report their own status.
        if (answer.status.Ok() && !status.Ok()) {
            answer.status = status;
        }
        pnio::PutWriteResponse(inner, one, status);
        // Five bytes of data are followed by 3 bytes of padding, eight by none. The last write may
        // come without padding, so the skip is limited to what is left; otherwise the reader would
        // fail.
        each.Skip(std::min<std::size_t>((4 - one.length % 4) % 4, each.Left()));
    }
    // In the response the outer header's length covers the inner response blocks appended behind
    // it.
    record.length = static_cast<std::uint32_t>(inner.size());
    pnio::PutWriteResponse(answer.blocks, record, answer.status);
    answer.blocks.insert(answer.blocks.end(), inner.begin(), inner.end());
    return answer;
}

// Reads one record from the configuration or the application. Past the header check the answer
// holds a response block even on an error, with no data in it.
PnetStack::Answer PnetStack::Read(const pnio::RequestArgs& args, bool implicit) {
    Answer answer;
    pnio::Reader in(args.blocks, args.size);
    pnio::RecordRequest record;
    if (!pnio::ParseRecordHeader(in, pnio::kBlockReadReqHeader, record)) {
        answer.status = pnio::RecordFault(false, 0xB8);
        return answer;
    }
    std::vector<std::uint8_t> data;
    const bool plugged = subslots_.count({record.slot, record.subslot}) != 0 && record.api == 0;
    if (!implicit && !SameAr(record.ar_uuid)) {
        answer.status = pnio::RecordFault(false, 0xB5);
    } else if (!plugged) {
        answer.status = pnio::RecordFault(false, 0xB2);
    } else if (record.index == pnio::kIndexIm0) {
        data = pnio::Im0Record(config_.im0);
    } else if (ImServed(record.index)) {
        data = pnio::ImRecord(config_.im123, record.index);
    } else if (record.index < 0x8000 && callbacks_.read_ind) {
        // The wanted length is the controller's and has 32 bits; the limit keeps it from deciding
        // how much memory is taken.
        data.resize(std::min<std::size_t>(record.length, kMaxRecordLength));
        auto length = static_cast<std::uint16_t>(data.size());
        // An implicit read belongs to no relation, so the callback gets arep 0.
        const int result = callbacks_.read_ind(implicit ? 0 : ar_.arep, record.slot, record.subslot,
                                               record.index, data.data(), length);
        // A refusal by the callback, or a length beyond the buffer, leaves the data empty, which
        // the next check reports as an invalid index.
        data.resize(result == 0 && length <= data.size() ? length : 0);
    }
    if (answer.status.Ok() && data.empty()) {
        answer.status = pnio::RecordInvalidIndex(false);
    }
    // Can happen for the I&M records, whose size does not depend on the request. The data is
    // dropped as a whole, not cut to fit.
    if (data.size() > record.length) {
        answer.status = pnio::RecordFault(false, 0xB1);  // more than the caller has room for
        data.clear();
    }
    pnio::PutReadResponse(answer.blocks, record, data);
    return answer;
}

// Serves both the release and the end of parameters, which share a block layout and differ in
// block type, command and error code.
PnetStack::Answer PnetStack::Control(const pnio::RequestArgs& args, bool release) {
    Answer answer;
    pnio::ControlBlock control;
    const std::uint16_t expectedType = release ? pnio::kBlockReleaseReq : pnio::kBlockPrmEndReq;
    const std::uint16_t expectedCommand = release ? pnio::kControlRelease : pnio::kControlPrmEnd;
    const std::uint8_t errorCode = release ? 0xDC : 0xDD;
    if (!pnio::ParseControl(args.blocks, args.size, control) || control.type != expectedType ||
        control.command != expectedCommand) {
        answer.status = {errorCode, 0x81, 0x08, 0x04};
        return answer;
    }
    // The session key has to match as well as the UUID, so a request left from an earlier session
    // of the same relation is refused.
    if (!SameAr(control.ar_uuid) || control.session_key != ar_.request.session_key) {
        answer.status = {errorCode, 0x81, 0x08, 0x05};  // no such relation
        return answer;
    }
    pnio::ControlBlock done = control;
    // The answer is the request's block with the response bit set and the command replaced: type
    // 0x0110 comes back as 0x8110.
    done.type = static_cast<std::uint16_t>(control.type | pnio::kBlockResponse);
    done.command = pnio::kControlDone;
    answer.blocks = pnio::ControlBlockBytes(done);
    if (release) {
        EndAr(true);
    } else {
        // Tells the application that its parameters are complete; ApplicationReady is the step
        // that follows.
        if (callbacks_.dcontrol_ind) {
            callbacks_.dcontrol_ind(ar_.arep);
        }
        if (callbacks_.state_ind) {
            callbacks_.state_ind(ar_.arep, kPrmEnd);
        }
    }
    return answer;
}

// Takes the controller's answer to the ready request. Answers that come with no request sent,
// after the confirmation, or with another activity are ignored, so the answers to repeated
// requests confirm just once.
void PnetStack::HandleRpcResponse(const pnio::RpcHeader& header, const std::uint8_t* body, std::size_t size) {
    if (ar_.arep == 0 || ar_.ready_tries == 0 || ar_.ready_confirmed ||
        header.activity != ar_.ready_activity) {
        return;
    }
    pnio::Status status;
    const std::uint8_t* blocks = nullptr;
    std::size_t blocksSize = 0;
    pnio::ControlBlock done;
    if (!pnio::ParseResponseArgs(body, size, header.little, status, blocks, blocksSize)) {
        // A malformed answer does not end the relation; HandlePeriodic goes on repeating the
        // request.
        ++malformed_;
        return;
    }
    if (!status.Ok() || !pnio::ParseControl(blocks, blocksSize, done) || done.command != pnio::kControlDone) {
        ArAbort(ar_.arep);  // the controller did not take the relation
        return;
    }
    // Stops the repeats in HandlePeriodic, and is set before the callbacks so that they find the
    // exchange finished.
    ar_.ready_confirmed = true;
    if (callbacks_.ccontrol_cnf) {
        callbacks_.ccontrol_cnf(ar_.arep);
    }
    if (callbacks_.state_ind) {
        callbacks_.state_ind(ar_.arep, kApplRdy);
        callbacks_.state_ind(ar_.arep, kData);
    }
}

// Builds one alarm PDU from the state in ar_, so callers must update sequence numbers and frame id
// before the call and must not have ended the relation.
void PnetStack::SendAlarmPdu(std::uint8_t type, std::uint8_t flags,
                             const std::vector<std::uint8_t>& varPart) {
    std::vector<std::uint8_t> frame(controller_mac_.begin(), controller_mac_.end());
    const auto mac = link_->Mac();
    frame.insert(frame.end(), mac.begin(), mac.end());
    PutU16(frame, kEtherTypeProfinet);
    PutU16(frame, ar_.alarm_frame_id);
    PutU16(frame, ar_.controller_alarm_reference);
    PutU16(frame, kAlarmReference);
    frame.push_back(static_cast<std::uint8_t>(kRtaVersion | type));
    frame.push_back(flags);
    PutU16(frame, ar_.alarm_send_sequence);
    // Names the last notification taken, which is how the controller knows what an acknowledgement
    // refers to.
    PutU16(frame, ar_.alarm_taken_sequence);
    // The length leaves out the padding below, so the receiver can tell the two apart. The header
    // ends at byte 28, and an acknowledgement without content gets 32 zero bytes.
    PutU16(frame, static_cast<std::uint16_t>(varPart.size()));
    frame.insert(frame.end(), varPart.begin(), varPart.end());
    while (frame.size() < 60) {
        frame.push_back(0);
    }
    link_->SendFrame(frame);
}

// Handles the controller's alarm PDUs: an error ends the relation, an acknowledgement completes
// AlarmSendAck, and a notification is acknowledged and passed to alarm_ind.
void PnetStack::HandleAlarmFrame(std::uint16_t frameId, const std::uint8_t* data, std::size_t size) {
    pnio::Reader in(data, size);
    std::uint16_t destination = 0;
    std::uint16_t source = 0;
    std::uint8_t type = 0;
    std::uint8_t flags = 0;
    std::uint16_t sendSequence = 0;
    std::uint16_t ackSequence = 0;
    std::uint16_t varLength = 0;
    const std::uint8_t* varPart = nullptr;
    // The tests stop at the first field that does not fit. Bytes behind the announced length are
    // Ethernet padding and are ignored.
    if (!in.U16(destination) || !in.U16(source) || !in.U8(type) || !in.U8(flags) || !in.U16(sendSequence) ||
        !in.U16(ackSequence) || !in.U16(varLength) || !in.Take(varLength, varPart)) {
        ++malformed_;
        return;
    }
    if (destination != kAlarmReference || source != ar_.controller_alarm_reference) {
        return;
    }
    type &= 0x0F;
    if (type == kRtaError) {
        EndAr(false);
        return;
    }
    if (type == kRtaAck) {
        // The number has to be that of our last data PDU. Clearing the mark means a repeated
        // acknowledgement triggers no second round of callbacks.
        if (ar_.alarm_ack_pending && ackSequence == ar_.alarm_send_sequence) {
            ar_.alarm_ack_pending = false;
            if (callbacks_.alarm_ack_cnf) {
                callbacks_.alarm_ack_cnf(ar_.arep);
            }
            if (callbacks_.alarm_cnf) {
                callbacks_.alarm_cnf(ar_.arep);
            }
        }
        return;
    }
    if (type != kRtaData) {
        return;
    }
    // Compared before the number is overwritten. A repeat means the controller missed our
    // acknowledgement, so it is acknowledged again but not reported to the application twice.
    const bool repeated = sendSequence == ar_.alarm_taken_sequence;
    ar_.alarm_taken_sequence = sendSequence;
    // Stored before the acknowledgement is sent, which then leaves with the notification's own
    // priority; AlarmSendAck uses it later as well.
    ar_.alarm_frame_id = frameId;
    SendAlarmPdu(kRtaAck, 0x01, {});
    pnio::Reader notification(varPart, varLength);
    pnio::Block block;
    if (repeated || !pnio::NextBlock(notification, block) ||
        (block.type != pnio::kBlockAlarmNotificationHigh && block.type != pnio::kBlockAlarmNotificationLow)) {
        return;
    }
    pnio::Reader fields(block.data, block.size);
    std::uint16_t alarmType = 0;
    std::uint32_t api = 0;
    std::uint16_t slot = 0;
    std::uint16_t subslot = 0;
    std::uint32_t moduleId = 0;
    std::uint32_t submoduleId = 0;
    std::uint16_t specifier = 0;
    // The module and submodule ids are read just to reach the specifier behind them; they are not
    // passed on.
    if (!fields.U16(alarmType) || !fields.U32(api) || !fields.U16(slot) || !fields.U16(subslot) ||
        !fields.U32(moduleId) || !fields.U32(submoduleId) || !fields.U16(specifier)) {
        ++malformed_;
        return;
    }
    if (callbacks_.alarm_ind) {
        // The layout AlarmSendAck takes: slot 2 and subslot 1 become 0x00020001.
        callbacks_.alarm_ind(ar_.arep, {api, std::uint32_t{slot} << 16 | subslot, alarmType, specifier});
    }
}
void PnetStack::HandleFrame(const std::uint8_t* frame, std::size_t size) {
    // Skips the destination and source addresses of 6 bytes each.
    std::size_t at = 12;
    if (size < at + 2) {
        return;
    }
    std::uint16_t etherType = Be16(frame + at);
    at += 2;
    if (etherType == kEtherTypeVlan) {
        if (size < at + 4) {
            return;
        }
        // A VLAN tag puts two bytes of tag data before the real EtherType. The frame id thus
        // stands at byte 14 in an untagged frame and at 18 in a tagged one.
        etherType = Be16(frame + at + 2);
        at += 4;
    }
    if (etherType != kEtherTypeProfinet || size < at + 2) {
        return;
    }
    const std::uint16_t frameId = Be16(frame + at);
    at += 2;
    // Naming and identification work without a relation; the cyclic and alarm branches need one,
    // as an idle ar_ holds no meaningful ids.
    if (frameId == kFrameIdIdentifyRequest || frameId == kFrameIdGetSet) {
        HandleDcp(frame, size, frameId, at);
    } else if (ar_.arep != 0 && frameId == ar_.output.frame_id) {
        HandleCyclic(frame + at, size - at);
    } else if (ar_.arep != 0 && (frameId == kFrameIdAlarmHigh || frameId == kFrameIdAlarmLow)) {
        HandleAlarmFrame(frameId, frame + at, size - at);
    }
}

// Shared by the get and identify answers, so both report the name as last set.
std::vector<std::uint8_t> PnetStack::NameBlock() const {
    std::vector<std::uint8_t> block;
    PutBlock(block, kOptionDevice, 2, 0, reinterpret_cast<const std::uint8_t*>(config_.station_name.data()),
             config_.station_name.size());
    return block;
}

std::vector<std::uint8_t> PnetStack::IdentityBlocks() const {
    std::vector<std::uint8_t> blocks;
    PutBlock(blocks, kOptionDevice, 1, 0, reinterpret_cast<const std::uint8_t*>(config_.product_name.data()),
             config_.product_name.size());
    const std::vector<std::uint8_t> name = NameBlock();
    blocks.insert(blocks.end(), name.begin(), name.end());
    // Vendor and device id go out high byte first: vendor 0x1234 is sent as 0x12 0x34.
    const std::uint8_t id[4] = {
        static_cast<std::uint8_t>(config_.vendor_id >> 8), static_cast<std::uint8_t>(config_.vendor_id),
        static_cast<std::uint8_t>(config_.device_id >> 8), static_cast<std::uint8_t>(config_.device_id)};
    PutBlock(blocks, kOptionDevice, 3, 0, id, sizeof(id));
    const std::uint8_t role[2] = {0x01, 0x00};  // IO device
    PutBlock(blocks, kOptionDevice, 4, 0, role, sizeof(role));
    std::uint8_t ip[12];
    std::memcpy(ip, config_.ip.data(), 4);
    std::memcpy(ip + 4, config_.netmask.data(), 4);
    std::memcpy(ip + 8, config_.gateway.data(), 4);
    PutBlock(blocks, kOptionIp, 2, 0x0001, ip, sizeof(ip));
    return blocks;
}

// Sends one DCP answer to the asking station, with the request's transaction id so that it can
// match the two. Identify answers have a frame id of their own; get and set answers share that of
// the request.
void PnetStack::SendDcpResponse(const std::uint8_t* destination, std::uint8_t service, std::uint32_t xid,
                                const std::vector<std::uint8_t>& blocks) {
    std::vector<std::uint8_t> frame(destination, destination + 6);
    const auto mac = link_->Mac();
    frame.insert(frame.end(), mac.begin(), mac.end());
    PutU16(frame, kEtherTypeProfinet);
    PutU16(frame, service == kServiceIdentify ? kFrameIdIdentifyResponse : kFrameIdGetSet);
    frame.push_back(service);
    frame.push_back(kServiceTypeSuccess);
    PutU32(frame, xid);
    PutU16(frame, 0);
    // The blocks' size without the zero bytes that bring the frame to 60.
    PutU16(frame, static_cast<std::uint16_t>(blocks.size()));
    frame.insert(frame.end(), blocks.begin(), blocks.end());
    while (frame.size() < 60) {
        frame.push_back(0);
    }
    link_->SendFrame(frame);
}

// Answers the DCP get, identify and set requests. Other services, responses and requests with
// lengths that do not add up are dropped without an answer.
void PnetStack::HandleDcp(const std::uint8_t* frame, std::size_t size, std::uint16_t frameId,
                          std::size_t at) {
    // The fixed header has 10 bytes: service, service type, four of transaction id, two not used
    // here, and two of data length. Checking it first also keeps size - at below from wrapping
    // around.
    if (size < at + 10) {
        return;
    }
    const std::uint8_t service = frame[at];
    const std::uint8_t serviceType = frame[at + 1];
    const std::uint32_t xid = Be32(frame + at + 2);
    const std::uint16_t dataLength = Be16(frame + at + 8);
    at += 10;
    if (serviceType != kServiceTypeRequest || size - at < dataLength) {
        return;
    }
    const std::uint8_t* source = frame + 6;
    const std::size_t end = at + dataLength;
    if (frameId == kFrameIdGetSet && service == kServiceGet) {
        // A get request lists (option, suboption) pairs. Each is answered
        // once: a request naming one option many times must not grow the
        // answer past an Ethernet frame.
        std::vector<std::uint8_t> answer;
        for (; end - at >= 2; at += 2) {
            if (frame[at] == kOptionDevice && frame[at + 1] == 2) {
                // Assigned, not appended, which keeps the answer at one block however often the
                // name is asked for.
                answer = NameBlock();
            }
        }
        if (!answer.empty()) {
            SendDcpResponse(source, kServiceGet, xid, answer);
        }
        return;
    }
    // One pass over the blocks: (option, suboption, data, length).
    struct Block {
        std::uint8_t option;
        std::uint8_t suboption;
        const std::uint8_t* data;
        std::uint16_t length;
    };
    std::vector<Block> blocks;
    while (end - at >= 4) {
        const std::uint16_t length = Be16(frame + at + 2);
        if (end - at - 4 < length) {
            return;  // a block beyond the data: the whole request is dropped
        }
        blocks.push_back({frame[at], frame[at + 1], frame + at + 4, length});
        // Blocks are padded to an even length: 3 data bytes take 4 + 3 + 1 = 8. The last may lack
        // its padding, and the limit keeps at from passing end, where end - at would wrap around.
        at += std::min<std::size_t>(4U + length + (length % 2), end - at);
    }
    if (frameId == kFrameIdIdentifyRequest && service == kServiceIdentify) {
        for (const Block& block : blocks) {
            const bool all = block.option == kOptionAll && block.suboption == kOptionAll;
            const bool byName =
                block.option == kOptionDevice && block.suboption == 2 &&
                std::string(reinterpret_cast<const char*>(block.data), block.length) == config_.station_name;
            if (!all && !byName) {
                // All the filters have to match. A station that does not fit stays silent instead
                // of answering with an error.
                return;
            }
        }
        SendDcpResponse(source, kServiceIdentify, xid, IdentityBlocks());
        return;
    }
    if (frameId != kFrameIdGetSet) {
        return;
    }
    if (service != kServiceSet) {
        return;
    }
    std::vector<std::uint8_t> answer;
    for (const Block& block : blocks) {
        std::uint8_t error = kDcpErrorOptionUnsupported;
        // The length test covers the two-byte qualifier, so the subtraction below cannot wrap. A
        // block of 9 bytes carries a 7-character name.
        if (block.option == kOptionDevice && block.suboption == 2 && block.length >= 2) {
            // Block qualifier, then the name.
            const std::string name(reinterpret_cast<const char*>(block.data) + 2, block.length - 2u);
            error = kDcpErrorSuboptionNotSet;
            // A name that fails the check leaves the old one in force, and the controller is told
            // so by the error byte.
            if (ValidStationName(name)) {
                config_.station_name = name;
                if (callbacks_.station_name_ind) {
                    callbacks_.station_name_ind(name);
                }
                error = 0;
            }
        } else if (block.option == kOptionControl) {
            continue;  // start and stop of a transaction: nothing to do
        }
        // Each block that was set gets a result: option, suboption, error, and a zero to keep the
        // size even. An accepted name gives 05 04 00 03 02 02 00 00, where the length 3 leaves out
        // the padding.
        answer.push_back(kOptionControl);
        answer.push_back(4);
        PutU16(answer, 3);
        answer.push_back(block.option);
        answer.push_back(block.suboption);
        answer.push_back(error);
        answer.push_back(0);
    }
    if (!answer.empty()) {
        SendDcpResponse(source, kServiceSet, xid, answer);
    }
}

// Spreads one output frame over the plugged submodules and restarts the data hold. The application
// fetches the results with OutputGetDataAndIops and InputGetIocs.
void PnetStack::HandleCyclic(const std::uint8_t* data, std::size_t size) {
    // The controller's data at the offsets its connection gave, then the
    // cycle counter, the data status and the transfer status.
    const CyclicCr& cr = ar_.output;
    // The 4 bytes behind the data are two of cycle counter, one of data status and one of transfer
    // status, which is why the data status is read at data_length + 2.
    if (size < std::size_t{cr.data_length} + 4) {
        ++malformed_;
        return;
    }
    const std::uint8_t dataStatus = data[cr.data_length + 2];
    if (dataStatus != ar_.data_status) {
        // The changed bits: from 0x35 to 0x25 gives 0x10, the run bit. The callback runs on a
        // change and not on every frame.
        const auto changes = static_cast<std::uint8_t>(dataStatus ^ ar_.data_status);
        ar_.data_status = dataStatus;
        if (callbacks_.new_data_status_ind) {
            callbacks_.new_data_status_ind(ar_.arep, changes, dataStatus);
        }
    }
    const bool valid = (dataStatus & kDataStatusValid) != 0 && (dataStatus & kDataStatusRun) != 0;
    for (const auto& object : cr.data) {
        const auto found = subslots_.find({object.slot, object.subslot});
        // Connect checked all this, but the application may have pulled or replugged the submodule
        // since, with another direction or size.
        if (found == subslots_.end() || found->second.direction != kOutput ||
            object.offset + found->second.output.size() + 1 > cr.data_length) {
            continue;
        }
        Subslot& sub = found->second;
        std::memcpy(sub.output.data(), data + object.offset, sub.output.size());
        // A controller that stops or marks its data invalid: its outputs do not count.
        sub.output_iops = valid ? data[object.offset + sub.output.size()] : kIoxsBad;
        sub.output_new = true;
    }
    for (const auto& object : cr.iocs) {
        const auto found = subslots_.find({object.slot, object.subslot});
        if (found != subslots_.end() && found->second.direction != kOutput &&
            object.offset < cr.data_length) {
            found->second.iocs = data[object.offset];
        }
    }
    // Arms the data hold check in HandlePeriodic, which does not run before the first frame.
    // Frames marked invalid or stopped count too, since they show that the controller is still
    // there.
    ar_.output_seen = true;
    ar_.last_output = Clock::now();
}

// Builds the input frame from the submodules' current buffers, each at the offset given in the
// connect request.
void PnetStack::SendInputFrame() {
    const CyclicCr& cr = ar_.input;
    std::vector<std::uint8_t> out(controller_mac_.begin(), controller_mac_.end());
    const auto mac = link_->Mac();
    out.insert(out.end(), mac.begin(), mac.end());
    PutU16(out, kEtherTypeProfinet);
    PutU16(out, cr.frame_id);
    const std::size_t start = out.size();
    // Filled with zeros first, so gaps and the places of submodules pulled since the connect hold
    // no leftover data.
    out.resize(start + cr.data_length, 0);
    for (const auto& object : cr.data) {
        const auto found = subslots_.find({object.slot, object.subslot});
        if (found == subslots_.end() || object.offset + found->second.input.size() + 1 > cr.data_length) {
            continue;
        }
        const Subslot& sub = found->second;
        std::copy(sub.input.begin(), sub.input.end(), out.begin() + start + object.offset);
        out[start + object.offset + sub.input.size()] = sub.iops;
    }
    for (const auto& object : cr.iocs) {
        const auto found = subslots_.find({object.slot, object.subslot});
        if (found != subslots_.end() && object.offset < cr.data_length) {
            out[start + object.offset] = found->second.own_iocs;
        }
    }
    PutU16(out, cycle_);
    // The counter runs in units of 31.25 microseconds, so a 4 ms cycle adds 128. It wraps at 16
    // bits: 65472 + 128 becomes 64.
    cycle_ = static_cast<std::uint16_t>(cycle_ + cr.cycle_units);  // one cycle of the relation
    out.push_back(0x35);  // data status: primary, valid, run, no problem
    out.push_back(0x00);
    link_->SendFrame(out);
}

// Tells whether the next HandlePeriodic call would reach a sending, so inputs can be refreshed
// just before it. The sum has to stay the same as the one made there.
bool PnetStack::InputFrameDue() const {
    return ar_.arep != 0 && provider_run_ && ar_.input_elapsed + config_.tick_units >= ar_.input.cycle_units;
}

// To be called once per tick of config_.tick_units, as the input cycle is counted in calls and not
// by the clock. Received traffic is handled before the timers, so an answer or output frame
// already waiting counts before a timeout is judged.
void PnetStack::HandlePeriodic() {
    std::vector<std::uint8_t> received;
    PnetEndpoint from;
    for (int i = 0; i < kMaxPerCall && link_->ReceiveDatagram(received, from); ++i) {
        HandleDatagram(received.data(), received.size(), from);
    }
    for (int i = 0; i < kMaxPerCall && link_->ReceiveFrame(received); ++i) {
        HandleFrame(received.data(), received.size());
    }
    // Tested after the receive loops, because what they handled may have opened or ended the
    // relation.
    if (ar_.arep == 0) {
        return;
    }
    const auto now = Clock::now();
    if (ar_.ready_tries > 0 && !ar_.ready_confirmed && now - ar_.ready_sent > kReadyRetry) {
        if (ar_.ready_tries >= kReadyTries) {
            ArAbort(ar_.arep);
            return;
        }
        ++ar_.ready_tries;
        ar_.ready_sent = now;
        // The stored bytes are sent again, with the same activity, so a late answer to an earlier
        // try still counts.
        link_->SendDatagram(ar_.controller, ar_.ready_request);
    }
    // A controller gone without a release: its data hold runs out.
    const auto hold = std::max<Clock::duration>(
        std::chrono::microseconds(std::uint64_t{ar_.output.data_hold} * ar_.output.cycle_units * 3125 / 100),
        kMinDataHold);
    // The hold is a number of output cycles: 3 cycles of 128 units are 3 * 128 * 3125 / 100 =
    // 12000 microseconds, which the minimum raises to 3 seconds.
    if (ar_.output_seen && now - ar_.last_output > hold) {
        ArAbort(ar_.arep);
        return;
    }
    if (!provider_run_) {
        return;
    }
    // One frame per cycle the controller asked for: a 128 ms cycle on 32 ms
    // ticks sends on every fourth.
    ar_.input_elapsed += config_.tick_units;
    if (ar_.input_elapsed >= ar_.input.cycle_units) {
        // The remainder is carried over so that the average rate holds when ticks and cycles do
        // not divide evenly. The cap matters when a tick is longer than the cycle: with 1024-unit
        // ticks and a 32-unit cycle, 1024 units would be left over and the sum would grow on each
        // call.
        ar_.input_elapsed = std::min(ar_.input_elapsed - ar_.input.cycle_units, ar_.input.cycle_units);
        SendInputFrame();
    }
}

}  // namespace Quorvane::outpro
