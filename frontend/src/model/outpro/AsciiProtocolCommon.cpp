#include "model/outpro/AsciiProtocolCommon.h"

#include "command/RecordFieldReader.h"

namespace Quorvane::outpro {

void AsciiProtocolCommon::ReadOwnKeys(const Json::Value& value, command::RecordFieldReader& reader) {
    reader.Bool("enable", enable);
    reader.Unsigned("format", format);
    ReadFormatStrings(value);
    reader.String("delimiter_string", delimiter_string);
    reader.String("termination_string", termination_string);
    reader.String("invalid_value_string", invalid_value_string);
    ReadSendSwitches(value, KindName(), param_enable_send);
    ReadKindKeys(reader);
    ReadMapGroups(value, "map_groups", KindName(), map_groups);
    ReadMapGroups(value, "custom_groups", KindName(), custom_groups);
}

// The whole map is replaced, so no text of a longer earlier array stays
// behind to be written back to the sensor.
void AsciiProtocolCommon::ReadFormatStrings(const Json::Value& value) {
    if (!value.isMember("format_string") || value["format_string"].isNull()) {
        format_string.clear();
        return;
    }
    const Json::Value& list = value["format_string"];
    if (!list.isArray()) {
        command::ReportRecordProblem(KindName() +
                                     ": \"format_string\" refused (not an array); the value held is kept");
        return;
    }
    std::map<std::uint32_t, std::string> read;
    for (Json::ArrayIndex position = 0; position < list.size(); ++position) {
        // An element that cannot be read keeps its position, with no text.
        command::RecordFieldReader element(list[position],
                                           KindName() + " format_string[" + std::to_string(position) + "]");
        if (!list[position].isObject()) {
            command::ReportRecordProblem(element.Owner() + " is no object; read as no text");
        }
        element.String("string", read[position]);
    }
    format_string = std::move(read);
}

void AsciiProtocolCommon::WriteOwnKeys(Json::Value& value) const {
    value["enable"] = enable;
    value["format"] = format;
    if (!format_string.empty()) {
        Json::Value& list = value["format_string"] = Json::Value(Json::arrayValue);
        for (const auto& [position, text] : format_string) {
            (void)position;
            Json::Value element(Json::objectValue);
            element["string"] = text;
            list.append(std::move(element));
        }
    }
    value["delimiter_string"] = delimiter_string;
    value["termination_string"] = termination_string;
    value["invalid_value_string"] = invalid_value_string;
    WriteSendSwitches(param_enable_send, value);
    WriteKindKeys(value);
    WriteMapGroups(map_groups, "map_groups", value);
    WriteMapGroups(custom_groups, "custom_groups", value);
}

}  // namespace Quorvane::outpro
