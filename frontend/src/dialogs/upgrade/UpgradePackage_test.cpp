// The package's file choice by serial number and the version comparison.

#include "dialogs/upgrade/UpgradePackage.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

namespace Quorvane::upgrade_core {
namespace {

struct VersionCase {
    const char* a;
    const char* b;
    std::optional<int> result;
};

TEST(UpgradeVersions, CompareByTheirFirstTwoParts) {
    const VersionCase cases[] = {
        {"2.6.0.1", "2.6", 0},
        {"2.6.0.1", "2.6.0.3", 0},
        {"2.6", "2.5.9", 1},
        {"2.5", "2.6", -1},
        {"2", "2.0", -1},
        {"2.0", "2", 1},
        {"10.1", "9.9", 1},
        {"2.10", "2.9", 1},
        {"2.x", "2.6", std::nullopt},
        {"", "2.6", std::nullopt},
        {"2.-1", "2.6", std::nullopt},
    };
    for (const VersionCase& c : cases) {
        EXPECT_EQ(CompareVersions(c.a, c.b), c.result) << c.a << " vs " << c.b;
    }
}

struct FilterCase {
    const char* name;
    PackageKind kind;
    const char* serial;
    const char* package_version;
    const char* device_version;
    bool accepted;
    // source -> destination of what is kept, in the list's order.
    std::vector<std::pair<std::string, std::string>> kept;
};

const std::vector<std::string> kPackage{
    "/Data/Vek/Project.json",      "/lib/aarch64/x/liba.so",
    "/lib/arm/x/libfoo.so",        "/lib/win64/w.dll",
    "/fw/pl.bin/Q22-tx48/bit.bin", "/fw/pl.bin/Q23L-7/bit.bin",
    "/fw/pl.bin/Q23-7/bit.bin",    "/run.sh",
};

class UpgradeFileFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(UpgradeFileFilter, KeepsWhatTheDeviceTakes) {
    const FilterCase& c = GetParam();
    PackageFiles files;
    for (const std::string& path : kPackage) {
        files.push_back({path, path});
    }
    ASSERT_EQ(CollectUpgradeFiles(c.kind, c.serial, c.package_version, c.device_version, files), c.accepted);
    if (!c.accepted) {
        return;
    }
    std::vector<std::pair<std::string, std::string>> kept;
    for (const PackageFile& file : files) {
        kept.emplace_back(file.source, file.destination);
    }
    EXPECT_EQ(kept, c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpgradeFileFilter,
    ::testing::Values(
        FilterCase{"Series22ArmAndItsModel",
                   PackageKind::Sensor,
                   "Q2205-tx48",
                   "2.6.0.1",
                   "2.6.0.3",
                   true,
                   {{"/Data/Vek/Project.json", "/Data/Vek/Project.json"},
                    {"/lib/arm/x/libfoo.so", "/lib/libfoo.so"},
                    {"/fw/pl.bin/Q22-tx48/bit.bin", "/fw/bit.bin"},
                    {"/run.sh", "/run.sh"}}},
        FilterCase{"Series25TakesAarch64AndNoOlderProject",
                   PackageKind::Sensor,
                   "Q2501-9",
                   "2.6",
                   "2.5.9",
                   true,
                   {{"/lib/aarch64/x/liba.so", "/lib/liba.so"}, {"/run.sh", "/run.sh"}}},
        FilterCase{"Series23LVariant",
                   PackageKind::Sensor,
                   "Q2300L-7",
                   "2.5",
                   "1.0",
                   true,
                   {{"/Data/Vek/Project.json", "/Data/Vek/Project.json"},
                    {"/lib/arm/x/libfoo.so", "/lib/libfoo.so"},
                    {"/fw/pl.bin/Q23L-7/bit.bin", "/fw/bit.bin"},
                    {"/run.sh", "/run.sh"}}},
        FilterCase{"LOnSeries21IsNoKey", PackageKind::Sensor, "Q2100L-7", "2.6", "2.6", false, {}},
        FilterCase{"UnknownSeries", PackageKind::Sensor, "X9900-1", "2.6", "2.6", false, {}},
        FilterCase{"UnreadablePackageVersion", PackageKind::Sensor, "Q2205-1", "two", "2.6", false, {}},
        FilterCase{"MasterTakesEverything",
                   PackageKind::Master,
                   "",
                   "x",
                   "",
                   true,
                   {{"/Data/Vek/Project.json", "/Data/Vek/Project.json"},
                    {"/lib/aarch64/x/liba.so", "/lib/aarch64/x/liba.so"},
                    {"/lib/arm/x/libfoo.so", "/lib/arm/x/libfoo.so"},
                    {"/lib/win64/w.dll", "/lib/win64/w.dll"},
                    {"/fw/pl.bin/Q22-tx48/bit.bin", "/fw/pl.bin/Q22-tx48/bit.bin"},
                    {"/fw/pl.bin/Q23L-7/bit.bin", "/fw/pl.bin/Q23L-7/bit.bin"},
                    {"/fw/pl.bin/Q23-7/bit.bin", "/fw/pl.bin/Q23-7/bit.bin"},
                    {"/run.sh", "/run.sh"}}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST(UpgradePackageWalk, ListsRegularFilesSortedWithSlashPaths) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::filesystem::path root = folder.path().toStdString();
    std::filesystem::create_directories(root / "b/c");
    std::ofstream(root / "b/c/z.txt") << "z";
    std::ofstream(root / "a.txt") << "a";
    std::filesystem::create_directories(root / "empty");
    PackageFiles files;
    ASSERT_TRUE(WalkPackageFolder(root, files));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].source, "/a.txt");
    EXPECT_EQ(files[1].source, "/b/c/z.txt");
    EXPECT_FALSE(WalkPackageFolder(root / "missing", files));
}

}  // namespace
}  // namespace Quorvane::upgrade_core
