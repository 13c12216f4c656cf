#include "CommonLib/protocol/PnetStack.h"

#include <algorithm>
#include <cstring>

namespace Quorvane::outpro {
namespace {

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
constexpr std::size_t kMinCsdu = 40;
constexpr std::size_t kMaxCsdu = 1440;
constexpr std::uint32_t kRecordReadError = 0xDE80B000;   // read: invalid index
constexpr std::uint32_t kRecordWriteError = 0xDF80B000;  // write: invalid index
constexpr std::size_t kMaxRecordLength = 4096;
// Frames and events taken per periodic call, so a flood does not hold the
// stack thread.
constexpr int kMaxPerCall = 64;

std::uint16_t Be16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] << 8 | at[1]);
}
std::uint32_t Be32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
           static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}
void PutBe16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}
void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    PutBe16(out, static_cast<std::uint16_t>(value >> 16));
    PutBe16(out, static_cast<std::uint16_t>(value));
}

// A response block: option, suboption, length, block info, data, padding.
void PutBlock(std::vector<std::uint8_t>& out, std::uint8_t option, std::uint8_t suboption, std::uint16_t info,
              const std::uint8_t* data, std::size_t size) {
    out.push_back(option);
    out.push_back(suboption);
    PutBe16(out, static_cast<std::uint16_t>(size + 2));
    PutBe16(out, info);
    out.insert(out.end(), data, data + size);
    if (out.size() % 2 != 0) {
        out.push_back(0);
    }
}

}  // namespace

PnetStack::PnetStack(Config config, Callbacks callbacks, std::shared_ptr<PnetFrameLink> link)
    : config_(std::move(config)), callbacks_(std::move(callbacks)), link_(std::move(link)) {}

bool PnetStack::ValidStationName(const std::string& name) {
    if (name.empty() || name.size() > kMaxStationName) {
        return false;
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('.', start), name.size());
        const std::size_t length = end - start;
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

int PnetStack::PlugModule(std::uint32_t, std::uint16_t slot, std::uint32_t moduleId) {
    modules_[slot] = moduleId;
    return 0;
}

int PnetStack::PullModule(std::uint32_t, std::uint16_t slot) {
    modules_.erase(slot);
    for (auto at = subslots_.begin(); at != subslots_.end();) {
        at = at->first.first == slot ? subslots_.erase(at) : std::next(at);
    }
    return 0;
}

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
    plugged.input.assign(direction == kInput ? inputLength : 0, 0);
    plugged.output.assign(direction == kOutput ? outputLength : 0, 0);
    subslots_[{slot, subslot}] = std::move(plugged);
    return 0;
}

int PnetStack::PullSubmodule(std::uint32_t, std::uint16_t slot, std::uint16_t subslot) {
    return subslots_.erase({slot, subslot}) != 0 ? 0 : -1;
}

int PnetStack::InputSetDataAndIops(std::uint16_t slot, std::uint16_t subslot, const std::uint8_t* data,
                                   std::uint16_t length, std::uint8_t iops) {
    const auto found = subslots_.find({slot, subslot});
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

int PnetStack::InputGetIocs(std::uint16_t slot, std::uint16_t subslot, std::uint8_t& iocs) const {
    const auto found = subslots_.find({slot, subslot});
    if (found == subslots_.end() || found->second.direction != kInput) {
        return -1;
    }
    iocs = found->second.iocs;
    return 0;
}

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
    sub.output_new = false;
    return 0;
}

int PnetStack::OutputSetIocs(std::uint16_t slot, std::uint16_t subslot, std::uint8_t iocs) {
    const auto found = subslots_.find({slot, subslot});
    if (found == subslots_.end() || found->second.direction != kOutput) {
        return -1;
    }
    found->second.own_iocs = iocs;
    return 0;
}

int PnetStack::SetProviderState(bool run) {
    provider_run_ = run;
    return 0;
}

int PnetStack::ApplicationReady(std::uint32_t arep) {
    if (arep == 0 || arep != arep_) {
        return -1;
    }
    link_->ApplicationReady(arep);
    if (callbacks_.state_ind) {
        callbacks_.state_ind(arep, kApplRdy);
        callbacks_.state_ind(arep, kData);
    }
    return 0;
}

int PnetStack::AlarmSendAck(std::uint32_t arep, const std::array<std::uint32_t, 4>& arg) {
    if (arep == 0 || arep != arep_) {
        return -1;
    }
    link_->AlarmAck(arep, arg);
    return 0;
}

int PnetStack::ArAbort(std::uint32_t arep) {
    if (arep == 0 || arep != arep_) {
        return -1;
    }
    arep_ = 0;
    provider_run_ = false;
    link_->Aborted(arep);
    if (callbacks_.state_ind) {
        callbacks_.state_ind(arep, kAbort);
    }
    return 0;
}

void PnetStack::HandleEvent(const PnetLinkEvent& event) {
    using Kind = PnetLinkEvent::Kind;
    if (event.kind == Kind::Connect) {
        if (arep_ != 0 || event.arep == 0) {
            link_->Aborted(event.arep);  // one connection at a time
            return;
        }
        std::uint16_t lastSlot = 0xFFFF;
        for (const auto& expected : event.expected) {
            int result = 0;
            if (expected.slot != lastSlot && callbacks_.exp_module_ind) {
                result = callbacks_.exp_module_ind(0, expected.slot, expected.module_id);
                lastSlot = expected.slot;
            }
            if (result == 0 && callbacks_.exp_submodule_ind) {
                result = callbacks_.exp_submodule_ind(0, expected.slot, expected.subslot, expected.module_id,
                                                      expected.submodule_id);
            }
            if (result != 0) {
                link_->Aborted(event.arep);
                return;
            }
        }
        // The cyclic input frame carries every input subslot's data and
        // status plus one consumer status per output subslot: a plugging
        // that cannot fit one Ethernet frame is refused.
        std::size_t csdu = 0;
        for (const auto& [key, sub] : subslots_) {
            csdu += sub.direction == kOutput ? 1 : sub.input.size() + 1;
        }
        if (csdu > kMaxCsdu) {
            link_->Aborted(event.arep);
            return;
        }
        arep_ = event.arep;
        output_frame_id_ = event.output_frame_id;
        input_frame_id_ = event.input_frame_id;
        controller_mac_ = event.controller_mac;
        controller_known_ = true;
        for (auto& [key, sub] : subslots_) {
            sub.iocs = kIoxsBad;
            sub.output_iops = kIoxsBad;
            std::fill(sub.output.begin(), sub.output.end(), 0);
        }
        if (callbacks_.connect_ind) {
            callbacks_.connect_ind(arep_);
        }
        if (callbacks_.state_ind) {
            callbacks_.state_ind(arep_, kStartup);
        }
        return;
    }
    if (event.arep == 0 || event.arep != arep_) {
        if (event.kind == Kind::RecordRead) {
            link_->RecordReadAnswer(event.arep, event.sequence, kRecordReadError, {});
        } else if (event.kind == Kind::RecordWrite) {
            link_->RecordWriteAnswer(event.arep, event.sequence, kRecordWriteError);
        }
        return;
    }
    switch (event.kind) {
        case Kind::ParameterEnd:
            if (callbacks_.state_ind) {
                callbacks_.state_ind(arep_, kPrmEnd);
            }
            break;
        case Kind::Release:
        case Kind::Abort: {
            const std::uint32_t arep = arep_;
            if (event.kind == Kind::Release && callbacks_.release_ind) {
                callbacks_.release_ind(arep);
            }
            arep_ = 0;
            provider_run_ = false;
            if (callbacks_.state_ind) {
                callbacks_.state_ind(arep, kAbort);
            }
            break;
        }
        case Kind::RecordRead: {
            std::vector<std::uint8_t> buffer(std::min<std::size_t>(event.length, kMaxRecordLength));
            auto length = static_cast<std::uint16_t>(buffer.size());
            const int result = callbacks_.read_ind ? callbacks_.read_ind(arep_, event.slot, event.subslot,
                                                                         event.index, buffer.data(), length)
                                                   : -1;
            if (result != 0 || length == 0 || length > buffer.size()) {
                link_->RecordReadAnswer(arep_, event.sequence, kRecordReadError, {});
            } else {
                buffer.resize(length);
                link_->RecordReadAnswer(arep_, event.sequence, 0, buffer);
            }
            break;
        }
        case Kind::RecordWrite: {
            const int result =
                callbacks_.write_ind && event.data.size() <= kMaxRecordLength
                    ? callbacks_.write_ind(arep_, event.slot, event.subslot, event.index, event.data.data(),
                                           static_cast<std::uint16_t>(event.data.size()))
                    : -1;
            link_->RecordWriteAnswer(arep_, event.sequence, result == 0 ? 0 : kRecordWriteError);
            break;
        }
        case Kind::Alarm:
            if (callbacks_.alarm_ind) {
                callbacks_.alarm_ind(arep_, event.alarm_arg);
            }
            break;
        case Kind::Connect:
            break;
    }
}

void PnetStack::HandleFrame(const std::uint8_t* frame, std::size_t size) {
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
        etherType = Be16(frame + at + 2);
        at += 4;
    }
    if (etherType != kEtherTypeProfinet || size < at + 2) {
        return;
    }
    const std::uint16_t frameId = Be16(frame + at);
    at += 2;
    if (frameId == kFrameIdIdentifyRequest || frameId == kFrameIdGetSet) {
        HandleDcp(frame, size, frameId, at);
    } else if (arep_ != 0 && frameId == output_frame_id_ && frameId >= 0x8000 && frameId < 0xC000) {
        HandleCyclic(frame + at, size - at);
    }
}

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

void PnetStack::SendDcpResponse(const std::uint8_t* destination, std::uint8_t service, std::uint32_t xid,
                                const std::vector<std::uint8_t>& blocks) {
    std::vector<std::uint8_t> frame(destination, destination + 6);
    const auto mac = link_->Mac();
    frame.insert(frame.end(), mac.begin(), mac.end());
    PutBe16(frame, kEtherTypeProfinet);
    PutBe16(frame, service == kServiceIdentify ? kFrameIdIdentifyResponse : kFrameIdGetSet);
    frame.push_back(service);
    frame.push_back(kServiceTypeSuccess);
    PutBe32(frame, xid);
    PutBe16(frame, 0);
    PutBe16(frame, static_cast<std::uint16_t>(blocks.size()));
    frame.insert(frame.end(), blocks.begin(), blocks.end());
    while (frame.size() < 60) {
        frame.push_back(0);
    }
    link_->SendFrame(frame);
}

void PnetStack::HandleDcp(const std::uint8_t* frame, std::size_t size, std::uint16_t frameId,
                          std::size_t at) {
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
        at += std::min<std::size_t>(4U + length + (length % 2), end - at);
    }
    if (frameId == kFrameIdIdentifyRequest && service == kServiceIdentify) {
        for (const Block& block : blocks) {
            const bool all = block.option == kOptionAll && block.suboption == kOptionAll;
            const bool byName =
                block.option == kOptionDevice && block.suboption == 2 &&
                std::string(reinterpret_cast<const char*>(block.data), block.length) == config_.station_name;
            if (!all && !byName) {
                return;
            }
        }
        std::memcpy(controller_mac_.data(), source, 6);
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
        if (block.option == kOptionDevice && block.suboption == 2 && block.length >= 2) {
            // Block qualifier, then the name.
            const std::string name(reinterpret_cast<const char*>(block.data) + 2, block.length - 2u);
            error = kDcpErrorSuboptionNotSet;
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
        answer.push_back(kOptionControl);
        answer.push_back(4);
        PutBe16(answer, 3);
        answer.push_back(block.option);
        answer.push_back(block.suboption);
        answer.push_back(error);
        answer.push_back(0);
    }
    if (!answer.empty()) {
        SendDcpResponse(source, kServiceSet, xid, answer);
    }
}

void PnetStack::HandleCyclic(const std::uint8_t* data, std::size_t size) {
    // The controller's data: outputs with their provider status, then its
    // consumer status for each other subslot; four status bytes end it.
    std::size_t need = 4;
    for (const auto& [key, sub] : subslots_) {
        need += sub.direction == kOutput ? sub.output.size() + 1 : 1;
    }
    if (size < need) {
        return;
    }
    std::size_t at = 0;
    for (auto& [key, sub] : subslots_) {
        if (sub.direction == kOutput) {
            std::memcpy(sub.output.data(), data + at, sub.output.size());
            at += sub.output.size();
            sub.output_iops = data[at++];
            sub.output_new = true;
        }
    }
    for (auto& [key, sub] : subslots_) {
        if (sub.direction != kOutput) {
            sub.iocs = data[at++];
        }
    }
}

void PnetStack::HandlePeriodic() {
    PnetLinkEvent event;
    for (int i = 0; i < kMaxPerCall && link_->PollEvent(event); ++i) {
        HandleEvent(event);
    }
    std::vector<std::uint8_t> frame;
    for (int i = 0; i < kMaxPerCall && link_->ReceiveFrame(frame); ++i) {
        HandleFrame(frame.data(), frame.size());
    }
    if (arep_ == 0 || !provider_run_ || !controller_known_) {
        return;
    }
    std::vector<std::uint8_t> out(controller_mac_.begin(), controller_mac_.end());
    const auto mac = link_->Mac();
    out.insert(out.end(), mac.begin(), mac.end());
    PutBe16(out, kEtherTypeProfinet);
    PutBe16(out, input_frame_id_);
    const std::size_t start = out.size();
    for (const auto& [key, sub] : subslots_) {
        if (sub.direction != kOutput) {
            out.insert(out.end(), sub.input.begin(), sub.input.end());
            out.push_back(sub.iops);
        }
    }
    for (const auto& [key, sub] : subslots_) {
        if (sub.direction == kOutput) {
            out.push_back(sub.own_iocs);
        }
    }
    while (out.size() - start < kMinCsdu) {
        out.push_back(0);
    }
    PutBe16(out, cycle_);
    cycle_ = static_cast<std::uint16_t>(cycle_ + 32);  // in 31.25 us units: 1 ms per step of 32
    out.push_back(0x35);                               // data status: primary, valid, run, no problem
    out.push_back(0x00);
    link_->SendFrame(out);
}

}  // namespace Quorvane::outpro
