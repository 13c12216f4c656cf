// A C host that loads the built library by path, starts the default
// simulated head on a scene of its own, and checks what arrives through the
// profile and image callbacks against the scene, through the head geometry
// that the calibration file also carries.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/series/SeriesModelTable.h"
#include "stripcam/Runnable/ProfileBuffer.h"
#include "stripcam/Simulation/SensorGeometry.h"
#include "stripcam/Simulation/SimHeadProfile.h"
#include "stripcam/Simulation/SimScene.h"

namespace {

using Quorvane::geometry::PlanePoint;
using Quorvane::geometry::SensorGeometry;
using QuorvaneSDK::ProfileRecordHeader;
using QuorvaneSDK::Simulation::SimHeadProfile;
using QuorvaneSDK::Simulation::SimScene;

// Parts cover the whole belt, so every frame shows a part.
const char* const kScene = R"({
  "speed_mm_per_s": 200, "encoder_counts_per_mm": 20, "noise_px": 0.05, "occlusion": true,
  "conveyor_length_mm": 400,
  "parts": [
    {"type": "step", "x": -35, "width": 70, "y": 0, "length": 200, "height": 5, "step_at": 35, "step_height": 25},
    {"type": "groove", "x": -35, "width": 70, "y": 200, "length": 100, "height": 20, "groove_width": 12, "depth": 6},
    {"type": "cylinder", "x": -20, "width": 40, "y": 300, "length": 100}
  ]
})";
constexpr uint32_t kSpacingUs = 1000;
constexpr uint16_t kNoLine = 63936;

struct Record {
    ProfileRecordHeader header;
    std::vector<uint16_t> rows;
};

std::mutex g_mutex;
std::vector<Record> g_records;    // guarded by g_mutex
std::vector<uint8_t> g_image;     // guarded by g_mutex
unsigned int g_image_width = 0;   // guarded by g_mutex
unsigned int g_image_height = 0;  // guarded by g_mutex
// Images taken before this time key (the head's own timer) are not the one
// the test asked for: the start-up self-test's images may still arrive late.
uint64_t g_image_after = UINT64_MAX;  // guarded by g_mutex

void OnStrip(unsigned int count, unsigned int length, void* data) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::lock_guard<std::mutex> guard(g_mutex);
    size_t offset = 0;
    for (unsigned int i = 0; i < count && offset + QuorvaneSDK::kProfileRecordHeaderBytes <= length; ++i) {
        Record record;
        record.header = QuorvaneSDK::ReadProfileRecordHeader(bytes + offset);
        offset += QuorvaneSDK::kProfileRecordHeaderBytes;
        record.rows.resize(record.header.point_count);
        std::memcpy(record.rows.data(), bytes + offset, record.rows.size() * 2);
        offset += record.rows.size() * 2;
        g_records.push_back(std::move(record));
    }
}

void OnImage(unsigned int width, unsigned int height, void* data) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    const size_t pixels = static_cast<size_t>(width) * height;
    std::lock_guard<std::mutex> guard(g_mutex);
    if (g_image.empty() && QuorvaneSDK::ReadLe64(bytes + pixels + 8) >= g_image_after) {
        g_image.assign(bytes, bytes + pixels + 24);
        g_image_width = width;
        g_image_height = height;
    }
}

template <class F>
void Resolve(void* handle, F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(handle, name));
    ASSERT_NE(function, nullptr) << name;
}

// Generous: a busy machine may run the simulated head far slower than its clock.
template <class Predicate>
bool WaitUntil(Predicate predicate) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The scene's height where a pixel of the line sees it, when the surface is
// smooth there (no edge and no steep flank within 0.25 mm).
std::optional<std::pair<double, double>> Heights(const SensorGeometry& geometry, const SimScene& scene,
                                                 double belt, double u, double v) {
    const std::optional<PlanePoint> point = geometry.ToPlane({u, v});
    if (!point) {
        return std::nullopt;
    }
    const double here = scene.HeightAt(point->x, belt);
    for (double dx : {-0.25, 0.25}) {
        for (double dy : {-0.5, 0.5}) {
            if (std::fabs(scene.HeightAt(point->x + dx, belt + dy) - here) > 0.3) {
                return std::nullopt;
            }
        }
    }
    return std::make_pair(point->z, here);
}

class HostStream : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("stripcam_host_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "scene.json") << kScene;
        setenv("STRIPCAM_PLATFORM", "sim", 1);
        setenv("STRIPCAM_SCENE", (folder / "scene.json").c_str(), 1);
        scene = SimScene::FromJson(kScene);
        const SimHeadProfile profile = SimHeadProfile::ForModel(Quorvane::series::kDefaultSimulatedModel);
        geometry = *SensorGeometry::FromLayout(profile.GeometryLayout(scene.layout));
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    SimScene scene;
    SensorGeometry geometry;
};

TEST_F(HostStream, StripRecordsAndImagesShowTheSceneThroughTheSharedGeometry) {
    void* lib = dlopen(STRIPCAM_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    int (*GetLibVersion)(const char*);
    int (*RegisterHardwareInit)();
    void (*RegisterEventHandler)(int, void*);
    int (*OpenLaser)();
    int (*SetExposureTime)(unsigned, unsigned);
    int (*SetTriMode)(unsigned);
    int (*SetTriSpacing)(unsigned);
    int (*SetCollectMode)(unsigned);
    int (*SetGlobalControl)(unsigned);
    int (*TricontrolSWTrigger)();
    uint64_t (*GetTimerCounter)();
    Resolve(lib, GetLibVersion, "GetLibVersion");
    Resolve(lib, RegisterHardwareInit, "RegisterHardwareInit");
    Resolve(lib, RegisterEventHandler, "RegisterEventHandler");
    Resolve(lib, OpenLaser, "OpenLaser");
    Resolve(lib, SetExposureTime, "SetExposureTime");
    Resolve(lib, SetTriMode, "SetTriMode");
    Resolve(lib, SetTriSpacing, "SetTriSpacing");
    Resolve(lib, SetCollectMode, "SetCollectMode");
    Resolve(lib, SetGlobalControl, "SetGlobalControl");
    Resolve(lib, TricontrolSWTrigger, "TricontrolSWTrigger");
    Resolve(lib, GetTimerCounter, "GetTimerCounter");

    const std::string model(Quorvane::series::kDefaultSimulatedModel);
    ASSERT_EQ(GetLibVersion(model.c_str()), 41915);
    ASSERT_EQ(RegisterHardwareInit(), 0);
    // The backend's order: callbacks once the head has started.
    RegisterEventHandler(1, reinterpret_cast<void*>(&OnStrip));
    RegisterEventHandler(0, reinterpret_cast<void*>(&OnImage));
    ASSERT_EQ(OpenLaser(), 0);
    ASSERT_EQ(SetExposureTime(1, 300), 0);

    // Strip mode, timer triggered every millisecond.
    ASSERT_EQ(SetCollectMode(0), 0);
    ASSERT_EQ(SetTriMode(0), 0);
    ASSERT_EQ(SetTriSpacing(kSpacingUs), 0);
    ASSERT_EQ(SetGlobalControl(1), 0);
    ASSERT_TRUE(WaitUntil([] {
        std::lock_guard<std::mutex> guard(g_mutex);
        return g_records.size() >= 400;
    }));
    ASSERT_EQ(SetGlobalControl(0), 0);

    std::vector<Record> records;
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        records = g_records;
    }
    const int64_t counts_per_frame =
        std::llround(scene.speed * scene.encoder_counts_per_mm * kSpacingUs * 1e-6);
    const uint64_t spacing_ticks = kSpacingUs * 50;
    size_t compared = 0;
    double worst = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const ProfileRecordHeader& header = records[i].header;
        ASSERT_EQ(header.point_count, 2048u);
        if (i > 0) {
            // The keys come from the head's own clock: each frame sits on the
            // trigger grid and the encoder follows its time key. A host too
            // busy to keep up may see whole trigger periods left out.
            const ProfileRecordHeader& before = records[i - 1].header;
            ASSERT_GT(header.frame_key, before.frame_key);
            ASSERT_GT(header.time_key, before.time_key);
            ASSERT_EQ((header.time_key - before.time_key) % spacing_ticks, 0u) << i;
            const int64_t periods = static_cast<int64_t>((header.time_key - before.time_key) / spacing_ticks);
            ASSERT_NEAR(header.encoder_key - before.encoder_key, periods * counts_per_frame, 1) << i;
        }
        const double belt = scene.BeltPosition(header.encoder_key);
        for (size_t c = 0; c < records[i].rows.size(); c += 7) {
            const uint16_t row = records[i].rows[c];
            if (row >= kNoLine) {
                continue;
            }
            if (auto heights = Heights(geometry, scene, belt, static_cast<double>(c), row / 64.0)) {
                worst = std::fmax(worst, std::fabs(heights->first - heights->second));
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, records.size() * 100);
    EXPECT_LT(worst, 0.05) << "mm between a reconstructed and a scene height";

    // Image mode, one software trigger: the line lies where the geometry puts it.
    ASSERT_EQ(SetCollectMode(1), 0);
    ASSERT_EQ(SetTriMode(3), 0);
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        g_image.clear();
        g_image_after = GetTimerCounter();
    }
    ASSERT_EQ(SetGlobalControl(1), 0);
    ASSERT_EQ(TricontrolSWTrigger(), 0);
    ASSERT_TRUE(WaitUntil([] {
        std::lock_guard<std::mutex> guard(g_mutex);
        return !g_image.empty();
    }));
    ASSERT_EQ(SetGlobalControl(0), 0);
    std::lock_guard<std::mutex> guard(g_mutex);
    ASSERT_EQ(g_image_width, 2048u);
    ASSERT_EQ(g_image_height, 1536u);
    const size_t pixels = static_cast<size_t>(g_image_width) * g_image_height;
    const int64_t encoder = static_cast<int64_t>(QuorvaneSDK::ReadLe64(g_image.data() + pixels + 16));
    const double belt = scene.BeltPosition(encoder);
    compared = 0;
    worst = 0;
    for (unsigned int c = 0; c < g_image_width; c += 5) {
        unsigned int peak = 0;
        for (unsigned int r = 1; r < g_image_height; ++r) {
            peak = g_image[r * g_image_width + c] > g_image[peak * g_image_width + c] ? r : peak;
        }
        if (g_image[peak * g_image_width + c] < 64) {
            continue;
        }
        double sum = 0;
        double weighted = 0;
        for (unsigned int r = peak > 4 ? peak - 4 : 0; r <= peak + 4 && r < g_image_height; ++r) {
            sum += g_image[r * g_image_width + c];
            weighted += static_cast<double>(r) * g_image[r * g_image_width + c];
        }
        if (auto heights = Heights(geometry, scene, belt, c, weighted / sum)) {
            worst = std::fmax(worst, std::fabs(heights->first - heights->second));
            ++compared;
        }
    }
    EXPECT_GT(compared, 200u);
    // A centroid of 8-bit pixels over the line's noise: at some belt positions
    // it lands just over a tenth of a millimetre off; a wrong row mapping is
    // millimetres off.
    EXPECT_LT(worst, 0.15) << "mm between the image's line and the scene";
}

}  // namespace
