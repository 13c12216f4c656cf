// A protocol list from the sensor into the desktop program's protocol
// objects, then every page of the output panel redrawn from them on the
// offscreen platform: whatever the list holds, no page may crash or hang.

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "common/utility/JsonText.h"
#include "model/outpro/ProtocolManager.h"
#include "model/project/FrontendProject.h"
#include "panels/OutputPanel.h"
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
        FrontendProject::StartUp();
        panel = std::make_unique<ui::OutputPanel>();
    }
    int argc = 1;
    char name[16] = "fuzz";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> application;
    std::unique_ptr<ui::OutputPanel> panel;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Modules modules;
    Json::Value value;
    if (!utility::ParseJsonText(std::string(reinterpret_cast<const char*>(data), size), value)) {
        return 0;
    }
    (void)outpro::ProtocolManager::Instance().UpdateFromJson(value);
    auto& hub = ui::UISignalsAndSlots::Instance();
    modules.panel->UpdateToolOutputInfoToUI();
    emit hub.UpdateModbusOutputProtocol();
    emit hub.UpdateEthernetAsciiOutputProtocol();
    emit hub.UpdateEthernetProfinetOutputProtocol();
    emit hub.UpdateEthernetEthernetIpOutputProtocol();
    emit hub.UpdateSerialAsciiOutputProtocol();
    emit hub.UpdateDigitalOutputProtocol(3);
    emit hub.UpdateDigitalOutputProtocol(4);
    // The trees hand their row widgets to deleteLater; no event loop runs here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
