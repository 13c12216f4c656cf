// The accelerator manager's pages rebuilt from one run-time update: the
// sensor tree of 256 sensors (each row with its switch) and the statistics
// table of 8 interfaces. Reported per rebuild, in milliseconds.

#include "../OffscreenBenchMain.h"
#include "accelerator/ui/Management.h"
#include "accelerator/ui/SystemStatistics.h"

#include <QApplication>
#include <QModelIndex>
#include <QStandardItemModel>
#include <QTreeView>

#include <string>

namespace {

// Fills one update with both sensor kinds: of the 256 indices, the 128 even ones become visible
// entries and the 128 odd ones accelerated entries keyed by serial number, so SN6 lands in the
// list and SN7 in the map. Both benchmarks feed the result to their page.
Accelerator::RuntimeInfoModel BigUpdate() {
    Accelerator::RuntimeInfoModel info;
    for (int i = 0; i < 256; ++i) {
        const std::string sn = "SN" + std::to_string(i);
        if (i % 2 == 0) {
            info.visible.push_back({sn, "LX-200", "2.6.0.1", "192.168.1." + std::to_string(i)});
        } else {
            auto detailed = std::make_shared<Accelerator::ADetailedInfo>();
            // The same address and interface pair that the tree benchmark gives its accelerator.
            detailed->a_inf = {"10.0.0.1", "eth0"};
            detailed->s_info = {sn, "LX-200", "2.6.0.1", "192.168.2." + std::to_string(i)};
            info.accelerated[sn] = detailed;
        }
    }
    info.cpu_utilisation = {0.5};
    for (int i = 0; i < 8; ++i) {
        Accelerator::ANetResource net;
        net.a_inf = {"10.0.0." + std::to_string(i), "eth" + std::to_string(i)};
        net.current_band_width = 1e9;
        net.bytes_received_per_sec = 1234567;
        info.net_resource.push_back(net);
    }
    return info;
}

// The owner is declared before the page, so it is destroyed after it.
void BM_SensorTreeOf256Sensors(benchmark::State& state) {
    QWidget owner;
    Quorvane::ui::Management page(&owner, {});
    Accelerator::DeviceIdentityInfoModel device;
    device.host_name = "acc";
    device.accelerator_soft_version = "1.0";
    device.interface_group = {{"10.0.0.1", "eth0"}};
    page.OnFlushAcceleratorList({device});
    // The list must be flushed first: this walks three levels down the model it fills, and a
    // missing level would be a null dereference.
    const QModelIndex address = page.GetAcceleratorModel()->item(0)->child(0)->child(0)->index();
    page.OnAcceleratorListDoubleClicked(address);
    const Accelerator::RuntimeInfoModel info = BigUpdate();
    // No event loop runs between passes, so posted deletions are flushed inside the timed loop and
    // their cost counts as part of a rebuild.
    for (auto _ : state) {
        page.OnARuntimeInfoChanged(info);
        // The switches of the last tree go by deferred deletion.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_SensorTreeOf256Sensors)->Unit(benchmark::kMillisecond);

void BM_StatisticsTableOf8Interfaces(benchmark::State& state) {
    QWidget owner;
    Quorvane::ui::SystemStatistics page(&owner);
    // Built once outside the loop, so only the page's handling is timed.
    const Accelerator::RuntimeInfoModel info = BigUpdate();
    for (auto _ : state) {
        page.OnARuntimeInfoChanged(info);
    }
}
BENCHMARK(BM_StatisticsTableOf8Interfaces)->Unit(benchmark::kMillisecond);

}  // namespace

// Registration before main stores only the functions; their widgets are made later, once the
// QApplication exists.
int main(int argc, char** argv) {
    return bench_offscreen::RunWidgetBenchmarks(argc, argv);
}
