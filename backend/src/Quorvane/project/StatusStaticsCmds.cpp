/*
 * Fills and serialises the two status statistics commands. The report command fetches its text
 * from StatusStaticsManager in its core module step and is then written out as JSON; the reset
 * answer carries a text that is both written and read back here.
 */
#include "Quorvane/project/StatusStaticsCmds.h"

#include "Quorvane/command/CommandJsonReader.h"
#include "Quorvane/project/StatusStaticsManager.h"

namespace Quorvane::staticstics {

ParameterStatusStatics::ParameterStatusStatics(const std::string& guid)
    : VekCommand(guid, "ParameterStatusStatics", "ParameterStatusStatics", 8, true, false, true, false, true) {}

bool ParameterStatusStatics::ConvertToJsonValue(Json::Value& value) const {
    return command::reader::WriteEnvelopeAnd(*this, value, "status_string", status_string);
}

// Runs before the conversion to JSON, which only copies status_string. The report is built here
// because the manager may be used on the core module's thread only.
void ParameterStatusStatics::VekInCoreModulePost() {
    status_string = StatusStaticsManager::Instance().MakeStatusReport();
}

ResetParameterStatusStaticsCmd::ResetParameterStatusStaticsCmd(const std::string& guid)
    : DataCommand(guid, "ResetParameterStatusStaticsCmd", "ResetParameterStatusStaticsCmd!", 19) {}

bool ResetParameterStatusStaticsCmd::ConvertToJsonValue(Json::Value& value) const {
    return command::reader::WriteEnvelopeAnd(*this, value, "parameter_serialize_string",
                                             parameter_serialize_string);
}

bool ResetParameterStatusStaticsCmd::ConvertFromJsonValue(const Json::Value& value) {
    // If the base class refuses the envelope or the key is absent, parameter_serialize_string
    // keeps its old text.
    if (!Command::ConvertFromJsonValue(value) || !command::reader::CarriesAll(value, {"parameter_serialize_string"})) {
        return false;
    }
    command::reader::Read(value["parameter_serialize_string"], "parameter_serialize_string",
                          parameter_serialize_string);
    return true;
}

}  // namespace Quorvane::staticstics
