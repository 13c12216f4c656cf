// Redraws the Ethernet ASCII page from a protocol whose job has many tool
// outputs, one check-box row widget per output: a redraw of the outputs the
// page shows already sets their check boxes; the first draw of a page makes
// every row.

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "model/outpro/EthernetAsciiProtocol.h"
#include "model/outpro/ProtocolManager.h"
#include "model/project/FrontendProject.h"
#include "panels/EAscii.h"
#include "shell/MetaTypes.h"
#include "shell/UISignalsAndSlots.h"

#include <benchmark/benchmark.h>
#include <QApplication>

#include <cstdlib>
#include <memory>

namespace {

using namespace Quorvane;

std::shared_ptr<outpro::EthernetAsciiProtocol> ProtocolWith(int groups, int outputs) {
    auto protocol = std::dynamic_pointer_cast<outpro::EthernetAsciiProtocol>(
        outpro::ProtocolManager::Instance().GetProtocol(outpro::EProtocolType_Ethernet,
                                                        outpro::EThernetSubType_EthernetAscii));
    protocol->map_groups.clear();
    protocol->param_enable_send.clear();
    std::uint64_t id = 0;
    for (int g = 0; g < groups; ++g) {
        auto& group = protocol->map_groups[static_cast<outpro::EMapGroupType>(g)];
        group.first = "Group " + std::to_string(g);
        for (int i = 0; i < outputs / groups; ++i, ++id) {
            group.second.push_back({"Output " + std::to_string(id), id});
            protocol->param_enable_send[id] = id % 2 == 0;
        }
    }
    return protocol;
}

void BM_EthernetAsciiRedraw(benchmark::State& state) {
    const auto protocol = ProtocolWith(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ui::EAscii page(nullptr);
    page.resize(900, 700);
    page.show();
    // The page as the user sees it after the first answer; that draw is timed below.
    page.UpdateProtocolInfoToUI(protocol);
    QApplication::processEvents();
    for (auto _ : state) {
        page.UpdateProtocolInfoToUI(protocol);
        QApplication::processEvents();
        // The rows' widgets go by deleteLater, which no running event loop takes here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["outputs"] = static_cast<double>(protocol->param_enable_send.size());
}
BENCHMARK(BM_EthernetAsciiRedraw)->Args({20, 1000})->Args({5, 100})->Unit(benchmark::kMillisecond);

// The first draw of a page just made, and its rows' deletion with the page.
void BM_EthernetAsciiFirstDraw(benchmark::State& state) {
    const auto protocol = ProtocolWith(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<ui::EAscii>(nullptr);
        page->resize(900, 700);
        page->show();
        QApplication::processEvents();
        state.ResumeTiming();
        page->UpdateProtocolInfoToUI(protocol);
        QApplication::processEvents();
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_EthernetAsciiFirstDraw)->Args({20, 1000})->Unit(benchmark::kMillisecond);

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform warns at every window's size hints; keep the report readable.
void DropSizeHintWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints"))) {
        return;
    }
    defaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    defaultHandler = qInstallMessageHandler(DropSizeHintWarnings);
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    ui::RegisterHubMetaTypes();
    ui::UISignalsAndSlots::StartUp();
    command::CommandFactory::StartUp();
    command::CommandManager::StartUp();
    FrontendProject::StartUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FrontendProject::ShutDown();
    command::CommandManager::ShutDown();
    command::CommandFactory::ShutDown();
    ui::UISignalsAndSlots::ShutDown();
    return 0;
}
