// Statistics, system-status and pipeline-counter publications through the
// desktop program's readers into the statistics dock on the offscreen
// platform: the measurement tree's rebuild and in-place update, the
// performance tab and the system page. Whatever the text holds, nothing may
// crash or hang.

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/StatusCommands.h"
#include "common/desktop/TabWidgetOverrideScroll.h"
#include "common/utility/JsonText.h"
#include "panels/InstrumentPanel.h"
#include "panels/InstrumentSys.h"
#include "panels/InstrumentToolStat.h"
#include "shell/MetaTypes.h"
#include "shell/UISignalsAndSlots.h"

#include <json/value.h>

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using namespace Quorvane;

struct Modules {
    Modules() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QApplication>(argc, argv);
        ui::RegisterHubMetaTypes();
        ui::UISignalsAndSlots::StartUp();
        command::CommandFactory::StartUp();
        command::CommandManager::StartUp();
        panel = std::make_unique<ui::InstrumentPanel>(nullptr);
    }
    int argc = 1;
    char name[16] = "fuzz";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> application;
    std::unique_ptr<ui::InstrumentPanel> panel;
};

void Publish(const std::shared_ptr<command::VekCommand>& command, const std::string& text) {
    command->AppendStep(command::CommandObjectType::NET_SUB);
    command->SetReplyText(std::make_shared<std::string>(text));
    command->RunLogic();
    if (command->IsNeedUpdateUI()) {
        command->UpdateUI();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Modules modules;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json::Value wrapper;
    wrapper["status_string"] = text;
    const std::string statistics = utility::JsonToStdString(wrapper);
    ui::InstrumentToolStat* stat = modules.panel->GetToolStat();
    // Rebuild, then in place; the last tab takes the performance tree.
    for (int tab : {0, 0, 1}) {
        stat->GetTabs()->setCurrentIndex(tab);
        Publish(std::make_shared<command::ParameterStatusStaticsCmd>(), statistics);
    }
    Publish(std::make_shared<command::ScanSystemStatusCmd>(), text);
    Publish(std::make_shared<command::TrackStatisCmd>(), text);
    return 0;
}
