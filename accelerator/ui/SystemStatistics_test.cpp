#include "accelerator/ui/SystemStatistics.h"

#include "common/desktop/RibbonTreeWidget.h"

#include <gtest/gtest.h>
#include <QTreeWidgetItem>

#include <limits>

namespace {

using Quorvane::ui::SystemStatistics;

// Name -> value of every row below "General".
std::vector<std::pair<std::string, std::string>> StatisticsRows(SystemStatistics& page) {
    std::vector<std::pair<std::string, std::string>> rows;
    QTreeWidget* table = page.GetTable();
    if (table->topLevelItemCount() == 0) {
        return rows;
    }
    QTreeWidgetItem* general = table->topLevelItem(0);
    for (int i = 0; i < general->childCount(); ++i) {
        rows.emplace_back(general->child(i)->text(0).toStdString(), general->child(i)->text(1).toStdString());
    }
    return rows;
}

std::string ValueOf(SystemStatistics& page, const std::string& name) {
    for (const auto& row : StatisticsRows(page)) {
        if (row.first == name) {
            return row.second;
        }
    }
    return "<absent>";
}

Accelerator::ANetResource Interface(const std::string& name) {
    Accelerator::ANetResource net;
    net.a_inf = {"10.0.0.1", name};
    return net;
}

TEST(SystemStatisticsPage, FiguresAreShownWithSixSignificantDigits) {
    QWidget owner;
    SystemStatistics page(&owner);
    Accelerator::RuntimeInfoModel info;
    info.cpu_utilisation = {0.25, 0.75};
    info.memory_utilisation = 0.5;
    info.memory_available = 16384;
    info.memory_total = 1234567;
    Accelerator::ANetResource net = Interface("eth0");
    net.current_band_width = 1e9;
    net.bytes_received_per_sec = 1234567;
    net.bytes_sent_per_sec = 12.345678e6;
    net.bytes_total_per_sec = 0;
    net.packet_outbound_discarded = std::numeric_limits<std::uint64_t>::max();
    net.packet_outbound_errors = 7;
    info.net_resource = {net};
    page.OnARuntimeInfoChanged(info);

    ASSERT_EQ(page.GetTable()->topLevelItemCount(), 1);
    EXPECT_EQ(page.GetTable()->topLevelItem(0)->text(0), "General");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"CPU Usage", "25%"},
        {"Memory Usage", "50%"},
        {"Memory Available", "16384 MB"},
        {"Memory Total", "1.23457e+06 MB"},
        {"eth0 Link Speed", "1000 Mbps"},
        {"eth0 Received Per Sec", "1.23457 MB/s"},
        {"eth0 Sent Per Sec", "12.3457 MB/s"},
        {"eth0 Total Per Sec", "0 MB/s"},
        {"eth0 Packet Outbound Discarded", "18446744073709551615"},
        {"eth0 Packet Outbound Errors", "7"},
        {"eth0 Packet Received Discarded", "0"},
        {"eth0 Packet Received Errors", "0"},
    };
    EXPECT_EQ(StatisticsRows(page), expected);
    EXPECT_EQ(page.GetTable()->topLevelItem(0)->child(1)->sizeHint(1), QSize(0, 25));
    EXPECT_TRUE(page.GetTable()->topLevelItem(0)->isExpanded());
}

TEST(SystemStatisticsPage, TwoInterfacesGiveSixteenRowsInTheirOrder) {
    QWidget owner;
    SystemStatistics page(&owner);
    Accelerator::RuntimeInfoModel info;
    info.cpu_utilisation = {0.1};
    info.net_resource = {Interface("first"), Interface("")};
    page.OnARuntimeInfoChanged(info);
    const auto rows = StatisticsRows(page);
    ASSERT_EQ(rows.size(), 4u + 16u);
    EXPECT_EQ(rows[4].first, "first Link Speed");
    EXPECT_EQ(rows[11].first, "first Packet Received Errors");
    EXPECT_EQ(rows[12].first, " Link Speed") << "an empty name stays empty";
}

TEST(SystemStatisticsPage, AnEmptyProcessorListShowsADashAndADisconnectEmptiesTheTable) {
    QWidget owner;
    SystemStatistics page(&owner);
    Accelerator::RuntimeInfoModel info;
    page.OnARuntimeInfoChanged(info);
    EXPECT_EQ(ValueOf(page, "CPU Usage"), "-");
    EXPECT_EQ(StatisticsRows(page).size(), 4u);
    page.OnDisConnect();
    EXPECT_EQ(page.GetTable()->topLevelItemCount(), 0);
    info.cpu_utilisation = {1.0};
    page.OnARuntimeInfoChanged(info);
    EXPECT_EQ(ValueOf(page, "CPU Usage"), "100%");
}

}  // namespace
