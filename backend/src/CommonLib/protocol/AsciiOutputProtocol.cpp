/*
 * Keeps an ASCII output's settings and result references as two shared immutable objects and makes
 * JSON, per-frame strings and command replies from them. A change is made on a copy, whose pointer
 * is then swapped in under snapshot_mutex_; readers take both pointers in one lock and work on
 * them after releasing it. UpdateProtocol builds the references and choice lists from the current
 * job, so it has to run before results can be found. The choice lists are not covered by the
 * mutex.
 */
#include "CommonLib/protocol/AsciiOutputProtocol.h"

#include "CommonLib/protocol/MeasureOutputs.h"
#include "CommonLib/protocol/ProtocolJson.h"

#include <json/value.h>

namespace Quorvane::outpro {
// Both pointers are set from the start, which is why the readers dereference them without a null
// check. The defaults are stored as given, without the filling of format keys that SetSettings
// does.
AsciiOutputProtocol::AsciiOutputProtocol(EProtocolType type, EThernetSubType subType,
                                         AsciiOutputSettings defaults)
    : IProtocol(type, subType),
      settings_(std::make_shared<const AsciiOutputSettings>(std::move(defaults))),
      refs_(std::make_shared<const ResultRefMap>()) {}

// Copying both pointers under one lock keeps settings and references from the same update
// together. The copies keep the old objects alive for a reader when a writer swaps in new ones.
std::pair<std::shared_ptr<const AsciiOutputSettings>, std::shared_ptr<const ResultRefMap>>
AsciiOutputProtocol::Snapshot() const {
    std::lock_guard<std::mutex> lock(snapshot_mutex_);
    return {settings_, refs_};
}

AsciiOutputSettings AsciiOutputProtocol::GetSettings() const {
    return *Snapshot().first;
}

// Replaces the settings as a whole, so a caller that wants to change one field starts from
// GetSettings.
void AsciiOutputProtocol::SetSettings(AsciiOutputSettings settings) {
    // Keys 0 to 2 always exist: only the custom one is ever parsed.
    for (std::uint32_t key = 0; key <= 2; ++key) {
        // The subscript inserts an empty string for a missing key and leaves an existing one as it
        // is.
        settings.format_strings[key];
    }
    // Built before the lock is taken, so readers wait only for the pointer swap.
    auto next = std::make_shared<const AsciiOutputSettings>(std::move(settings));
    std::lock_guard<std::mutex> lock(snapshot_mutex_);
    settings_ = std::move(next);
}

std::shared_ptr<const ResultRefMap> AsciiOutputProtocol::GetResultRefs() const {
    return Snapshot().second;
}

bool AsciiOutputProtocol::ConvertToJsonValue(Json::Value& value) const {
    if (!IProtocol::ConvertToJsonValue(value)) {
        return false;
    }
    const auto settings = Snapshot().first;
    value["enable"] = settings->enable;
    value[ModeKey()] = settings->operate_or_rate;
    value["format"] = settings->format;
    Json::Value& formats = value["format_string"];
    // Makes the value an array even when there are no strings. The keys are not written; reading
    // numbers the elements 0, 1, 2 by position.
    formats = Json::Value(Json::arrayValue);
    for (const auto& [key, text] : settings->format_strings) {
        Json::Value element(Json::objectValue);
        element["string"] = text;
        formats.append(std::move(element));
    }
    value["delimiter_string"] = settings->delimiter;
    value["termination_string"] = settings->termination;
    value["invalid_value_string"] = settings->invalid_value_string;
    json::WriteSendSelection(value, settings->send_list);
    WriteExtraKeys(value);
    json::WriteGroups(value, "map_groups", map_groups_, [](const MapEntity& entity) {
        Json::Value entry(Json::objectValue);
        entry["show_name"] = entity.show_name;
        entry["param_id"] = static_cast<Json::UInt64>(entity.param_id);
        return entry;
    });
    json::WriteGroups(value, "custom_groups", custom_groups_, [](const CustomPatterns& pattern) {
        Json::Value entry(Json::objectValue);
        entry["show_name"] = pattern.show_name;
        entry["replace_pattern"] = pattern.replace_pattern;
        return entry;
    });
    return true;
}

// The choice lists are read straight into the members, while the settings are gathered in a copy
// and become visible in one swap. When the base class refuses the value, nothing here has changed.
bool AsciiOutputProtocol::ConvertFromJsonValue(const Json::Value& value) {
    if (!IProtocol::ConvertFromJsonValue(value)) {
        return false;
    }
    json::ReadGroups(value, "map_groups", map_groups_, [](const Json::Value& entry) {
        return MapEntity{json::ReadString(entry, "show_name"), json::ReadUInt(entry, "param_id")};
    });
    json::ReadGroups(value, "custom_groups", custom_groups_, [](const Json::Value& entry) {
        return CustomPatterns{json::ReadString(entry, "show_name"),
                              json::ReadString(entry, "replace_pattern")};
    });
    // Starting from the current settings matters for the format strings: an array with one element
    // replaces key 0 and keeps 1 and 2. The other fields read below are overwritten in any case.
    AsciiOutputSettings settings = GetSettings();
    settings.enable = json::ReadBool(value, "enable");
    settings.operate_or_rate = static_cast<std::uint32_t>(json::ReadUInt(value, ModeKey()));
    settings.format = static_cast<std::uint32_t>(json::ReadUInt(value, "format"));
    settings.delimiter = json::ReadString(value, "delimiter_string");
    settings.termination = json::ReadString(value, "termination_string");
    settings.invalid_value_string = json::ReadString(value, "invalid_value_string");
    // The type is checked first because looking up a name in a JSON value such as a number or an
    // array is an error in JsonCpp.
    if (value.isObject() && value["format_string"].isArray()) {
        std::uint32_t key = 0;
        for (const Json::Value& element : value["format_string"]) {
            settings.format_strings[key++] = json::ReadString(element, "string");
        }
    }
    settings.send_list = json::ReadSendSelection(value);
    SetSettings(std::move(settings));
    ReadExtraKeys(value);
    return true;
}

void AsciiOutputProtocol::UpdateProtocol() {
    UpdateMeasureResultMapEntity();
    UpdateCustomMapEntity();
}

// Rebuilds everything that depends on the job's outputs; the lists are refilled from empty so that
// outputs no longer in the job disappear from them.
void AsciiOutputProtocol::UpdateMeasureResultMapEntity() {
    auto& measurements = FindOrAddGroup(map_groups_, EMapGroupType_MeasureResult, "Measurements").second;
    auto& values = FindOrAddGroup(custom_groups_, EMapGroupType_MeasureValue, "Measurements Value").second;
    // Adding this group leaves the reference in values valid, since inserting into a std::map does
    // not move its other elements.
    auto& decisions =
        FindOrAddGroup(custom_groups_, EMapGroupType_MeasureDecision, "Measurements Decisions").second;
    measurements.clear();
    values.clear();
    decisions.clear();
    const std::string prefix = LocalText("[Value]");
    auto refs = std::make_shared<ResultRefMap>();
    AsciiOutputSettings settings = GetSettings();
    for (const MeasureOutput& output : CurrentMeasureOutputs()) {
        (*refs)[output.id] = ResultRef{output.value};
        // emplace keeps the flag of a known id and adds a new one switched off. With {9: on, 77:
        // on} stored and outputs 4, 9 and 12 in the job, the list becomes 4 off, 9 on, 12 off, 77
        // on; ids without an output stay.
        settings.send_list.emplace(output.id, false);
        const std::string name = prefix + output.name;
        const std::string idText = std::to_string(output.id);
        measurements.push_back(MapEntity{name, output.id});
        values.push_back(CustomPatterns{name, "%value[" + idText + "]"});
        decisions.push_back(CustomPatterns{name, "%decision[" + idText + "]"});
    }
    auto nextSettings = std::make_shared<const AsciiOutputSettings>(std::move(settings));
    // Both pointers change under the same lock, or a reader could pair the new settings with the
    // old references.
    std::lock_guard<std::mutex> lock(snapshot_mutex_);
    settings_ = std::move(nextSettings);
    refs_ = std::move(refs);
}

// A stamp group that is already there, for instance one read from JSON, is left untouched.
void AsciiOutputProtocol::UpdateCustomMapEntity() {
    if (custom_groups_.count(EMapGroupType_Stamp) != 0) {
        return;
    }
    custom_groups_[EMapGroupType_Stamp] = {
        LocalText("Stamp"),
        {CustomPatterns{LocalText("Encoder Position"), "%encoder"},
         CustomPatterns{LocalText("Time"), "%time"}, CustomPatterns{LocalText("Frame Index"), "%frame"}}};
}

// Sends at most one string per call and stays silent when a callback is missing, the settings do
// not stream, there is no frame key or the text is empty.
void AsciiOutputProtocol::CollectResult() const {
    if (!send_callback || !frame_key_source) {
        return;
    }
    const auto [settings, refs] = Snapshot();
    if (!Streams(*settings)) {
        return;
    }
    const std::shared_ptr<FrameKey> key = frame_key_source();
    if (!key) {
        return;
    }
    std::string text = CollectResultString::CollectString(*settings, *refs, ReportedKey(*key));
    // Checked before the termination is added, or a frame with nothing to report would send a bare
    // line end.
    if (text.empty()) {
        return;
    }
    // The termination is stored as a pattern, so it is resolved here: "%n" goes out as a line
    // feed.
    text += CollectResultString::FormatString(settings->termination);
    // No lock is held at this point, so the callback may itself read or change the settings.
    send_callback(std::make_shared<std::string>(std::move(text)));
}

// Overwrites the reply instead of appending to it. Streams is not asked, so a polling output still
// answers.
void AsciiOutputProtocol::CollectResultCmdString(const std::string& command, std::string& reply) const {
    const auto [settings, refs] = Snapshot();
    reply = CollectResultString::CollectResultCmdString(command, *settings, *refs);
}

}  // namespace Quorvane::outpro
