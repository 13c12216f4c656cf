// Arbitrary reply text for every class of the desktop command families: the
// logic step and the GUI step against recording models, as a request's
// result, as a second message of a running alignment, as a publication of
// the play state and through the classes' own readers.

#include "command/CommandFactory.h"
#include "command/JobCommands.h"
#include "command/RecordingCommandModels.h"
#include "common/desktop/TextUtility.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace Quorvane;

struct Modules {
    Modules() {
        command::CommandFactory::StartUp();
        ui::UISignalsAndSlots::StartUp();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Modules modules;
    const std::string text(reinterpret_cast<const char*>(data), size);
    testing::CommandFamilyScope scope;
    // Models the replies can name; the first byte decides which ones reject.
    const std::uint8_t rejects = size > 0 ? data[0] : 0;
    int index = 0;
    for (const char* guid :
         {"1CEE22EE-8554-4B2A-91E3-FD7D4F7581EF", "AD2054D4-2B14-4EF2-8C46-11965964DAF7",
          "3576AAC7-1247-4BA6-A038-A80EBCE98714", "A862C6D8-3D8E-4CC3-BE63-8B532784698A"}) {
        scope.models.AddScanModel(guid);
        scope.models.scan_models[guid]->accept = ((rejects >> index++) & 1) == 0;
    }
    scope.models.AddGlobalModel("BE69CBCC-76D9-45E8-95DD-923DFA1F7731");
    scope.models.AddGlobalModel("D5F81306-2F3A-4E5B-805C-8E4000A8D99B");
    scope.models.job_state = rejects & 7;
    scope.models.scan_mode = (rejects >> 3) & 3;
    scope.models.roi_operation_type = (rejects >> 5) & 1;

    const auto [parsed, value] = utility::StdStringToJson(text);
    // The family classes, and the two job classes no sender uses (registered all the same).
    std::vector<const char*> guids = testing::FamilyCommandGuids();
    guids.push_back(command::SwitchJobCmd::kGuid);
    guids.push_back(command::DeleteJobCmd::kGuid);
    for (const char* guid : guids) {
        const auto command = command::CommandFactory::Instance().CreateCommandByGuid(guid);
        testing::AnswerCommand(*command, text);
        // A second message: the alignment's progress road, every other class's second turn.
        command->AppendStep(command::CommandObjectType::NET_RESULT_REPLY);
        command->SetReplyText(std::make_shared<std::string>(text));
        command->RunLogic();
        if (command->IsNeedUpdateUI()) {
            command->UpdateUI();
        }
        if (parsed) {
            const auto reader = command::CommandFactory::Instance().CreateCommandByGuid(guid);
            reader->ConvertFromJsonValue(*value);
            Json::Value written(Json::objectValue);
            reader->ConvertToJsonValue(written);
        }
    }
    command::PlayStateCmd published;
    published.AppendStep(command::CommandObjectType::NET_SUB);
    published.SetReplyText(std::make_shared<std::string>(text));
    published.RunLogic();
    if (published.IsNeedUpdateUI()) {
        published.UpdateUI();
    }
    return 0;
}
