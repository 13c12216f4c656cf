/*
 * Turns announcement datagrams into a list of live sensors. Accept parses and filters a datagram,
 * then refreshes the entry with the same device id or appends a new one; RemoveStale drops entries
 * by age and Devices copies out what is left. Accept expires nothing, so the caller has to run
 * RemoveStale regularly, with time points from the same clock. Nothing here locks entries_, so
 * calls must not overlap.
 */
#include "AnnouncedSensorList.h"

#include "common/utility/JsonText.h"

#include <json/json.h>

#include <algorithm>

namespace velnor {
namespace {

const char* const kMainSensorKind = "8CF9F080-3961-47EC-89E1-0D3AA9B8B67C";

// Text members only; numbers count as their text, anything else as absent.
bool TextMember(const Json::Value& object, const char* key, std::string& text) {
    // A missing key yields a null value, which falls through to false and leaves text untouched.
    const Json::Value& member = object[key];
    if (member.isString()) {
        text = member.asString();
        return true;
    }
    if (member.isNumeric() || member.isBool()) {
        text = member.asString();
        return true;
    }
    return false;
}

bool Flag(const Json::Value& member) {
    if (member.isBool()) {
        return member.asBool();
    }
    if (member.isNumeric()) {
        return member.asDouble() != 0.0;
    }
    return false;
}

}  // namespace

bool AnnouncedSensorList::RemoveStale(Clock::time_point now) {
    const auto before = entries_.size();
    entries_.erase(
        std::remove_if(
            entries_.begin(), entries_.end(),
            [now](const Entry& entry) {
                // The cast drops the fraction: 4.9 s counts as 4 and stays, 5.0 s counts as 5 and
                // goes.
                return std::chrono::duration_cast<std::chrono::seconds>(now - entry.last_seen).count() > 4;
            }),
        entries_.end());
    return entries_.size() != before;
}

AnnouncedSensorList::Outcome AnnouncedSensorList::Accept(const std::string& datagram, Clock::time_point now) {
    Json::Value announcement;
    if (!Quorvane::utility::ParseJsonText(datagram, announcement, nullptr, false) ||
        !announcement.isObject()) {
        return Outcome::Malformed;
    }
    std::string version;
    std::string kind;
    if (!TextMember(announcement, "version", version) || version != version_ ||
        !TextMember(announcement, "identify", kind) || kind != kMainSensorKind) {
        return Outcome::Ignored;
    }
    std::string deviceId;
    std::string hostIp;
    if (!Flag(announcement["job_sync_finish"]) || !TextMember(announcement, "device_id", deviceId) ||
        !TextMember(announcement, "host_ip_address", hostIp)) {
        return Outcome::Ignored;
    }
    for (auto& entry : entries_) {
        if (entry.device_id == deviceId) {
            // Only the time moves on; the address from the first sighting stays, even if the
            // sensor now announces another.
            entry.last_seen = now;
            return Outcome::Refreshed;
        }
    }
    entries_.push_back(Entry{hostIp, deviceId, now});
    return Outcome::Added;
}

std::vector<std::pair<std::string, std::string>> AnnouncedSensorList::Devices() const {
    std::vector<std::pair<std::string, std::string>> devices;
    devices.reserve(entries_.size());
    for (const auto& entry : entries_) {
        devices.emplace_back(entry.device_id, entry.host_ip);
    }
    return devices;
}

}  // namespace velnor
