/*
 * Packs scan-data streams field by field with msgpack and checks what the reader makes of them.
 * The writer's chained calls set the order of the objects, which has to match the order of the
 * reader's Read calls, since the stream carries no field names. The first tests read such bytes
 * from memory and collect the frames handed to the sinks. The later ones store them as Base64 in a
 * file and go through a running core, to see which frames reach the shared record and how they
 * play back.
 */
#include "Quorvane/modules/ScanDataFileReader.h"

#include "Quorvane/core/Base64.h"
#include "Quorvane/modules/CoreModuleTestSupport.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "Quorvane/scan/ScanProPointCloud.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>
#include <msgpack.hpp>

#include <fstream>
#include <vector>

namespace {

using namespace Quorvane;

// Writes scan data the way the desktop program's scene export lays it out.
class SceneWriter {
public:
    // Returns the writer so that calls chain; the order of the chain is the order in the stream.
    // Integers are packed by value in their shortest form, so Put(3) and Put(std::uint32_t{3})
    // give the same byte.
    template <class T>
    SceneWriter& Put(const T& value) {
        packer_.pack(value);
        return *this;
    }
    SceneWriter& Str(const std::string& text) { return Put(text); }
    SceneWriter& Doubles(int count, double value = 0.0) {
        for (int i = 0; i < count; ++i)
            Put(value);
        return *this;
    }

    // One sensor entry of a profile frame; implicit X when x is empty.
    SceneWriter& ProfileEntry(const std::string& sensor, std::uint32_t row, std::uint32_t column,
                              const std::vector<std::int32_t>& z, const std::vector<std::int32_t>& x = {},
                              double xStart = 10.0, double xStep = 0.5, std::uint32_t count = UINT32_MAX) {
        // The second flag tells the reader whether an x array follows the heights. It comes from
        // x.empty(), so an entry with an explicit but empty x array cannot be written here.
        Str(sensor).Put(row).Put(column).Put(true).Put(x.empty());
        // Thirteen doubles, as the reader expects: xStep becomes resolution, 0.02 the third value
        // resolution_z, xStart the fourth value x_begin, and nine zeros fill the rest.
        Put(xStep).Put(0.01).Put(0.02).Put(xStart).Doubles(9);
        // UINT32_MAX stands for the true number of heights; another value is written as given, so
        // a test can make the count disagree with the array. Heights are 32-bit so that a test can
        // also pass one that does not fit the reader's 16 bits.
        Put(count == UINT32_MAX ? static_cast<std::uint32_t>(z.size()) : count).Put(z);
        if (!x.empty())
            Put(x);
        // No intensity, a size hint of 0, an empty intensity block and the text the reader skips.
        // Each takes one byte, which the cut-short case below counts on.
        return Put(false).Put(std::uint32_t{0}).Str("").Str("");
    }
    // Time and encoder are derived from the number, so a mixed-up key shows: frame 5 has the key
    // 5, 500, 12.
    SceneWriter& ProfileFrameHead(std::uint64_t number, std::uint32_t entries) {
        return Put(number).Put(number * 100).Put(number + 7).Put(entries);
    }

    // The reader skips the first four texts. The frame number is written twice, in the key and
    // again as the sequence's second member, and the meshes flag decides which kind of entry has
    // to follow.
    SceneWriter& CloudFrameHead(std::uint64_t number, bool meshes, std::uint32_t entries) {
        Str("a").Str("b").Str("c").Str("d").Put(number).Put(number * 100).Put(number);
        return Str("sequence")
            .Put(std::uint8_t{16})
            .Put(std::uint64_t{1})
            .Put(number)
            .Put(meshes)
            .Put(entries);
    }
    // Rows go before columns, because the reader takes the first value as height_. The heights are
    // not checked against rows x columns here, so a partial grid can be written.
    SceneWriter& MeshEntry(const std::string& sensor, std::int32_t rows, std::int32_t columns,
                           const std::vector<std::int32_t>& heights) {
        Str(sensor).Put(std::uint32_t{0}).Put(std::uint32_t{0}).Put(rows).Put(columns);
        Put(true).Put(0.1).Put(false);
        // The reader stores 0.2 in rotation_[0], the seventh value 0.001 in z_pitch_ and the last,
        // 5.0, in z_offset_; the others are zero.
        Put(0.2).Doubles(5).Put(0.001).Doubles(7).Put(5.0);  // 15: x pitch ... height scale (7th) ... offset
        return Put(false).Str("").Put(heights);
    }

    // Built with an explicit length, since packed data can contain zero bytes.
    const std::string Bytes() const { return std::string(buffer_.data(), buffer_.size()); }

private:
    // Must stay declared before packer_, which is initialised with a reference to it.
    msgpack::sbuffer buffer_;
    msgpack::packer<msgpack::sbuffer> packer_{buffer_};
};

// Keeps the frames from both sinks; the record kind decides which list fills. The lists are not
// cleared between reads, so a case that counts frames needs a fresh object.
struct CollectedScanFrames {
    std::vector<MatchedProfileTypePtr> profiles;
    std::vector<std::shared_ptr<ScanDataFileReader::PointCloudFrame>> clouds;
    ScanDataFileReader::Result Read(const std::string& bytes) {
        return ScanDataFileReader::Read(
            bytes, [this](MatchedProfileTypePtr f) { profiles.push_back(std::move(f)); },
            [this](std::shared_ptr<ScanDataFileReader::PointCloudFrame> f) {
                clouds.push_back(std::move(f));
            });
    }
};

// Entry A has implicit x, which the reader builds from start 10 and step 0.5; these values are
// exact in binary, so plain equality holds. Entry B brings its own x codes. The second frame has
// no entries and still counts as read.
TEST(ScanDataProfiles, FramesCarryTheirKeysEntriesAndDecodedX) {
    SceneWriter w;
    w.Put(1).Put(std::uint32_t{2});
    w.ProfileFrameHead(5, 2).ProfileEntry("A", 0, 1, {1, 2, 3, 4}).ProfileEntry("B", 1, 3, {-5, 6}, {7, 8});
    w.ProfileFrameHead(6, 0);
    CollectedScanFrames got;
    const auto result = got.Read(w.Bytes());
    EXPECT_EQ(result.record_kind, 1);
    EXPECT_EQ(result.frames_read, 2u);
    EXPECT_EQ(result.malformed_frames, 0u);
    ASSERT_EQ(got.profiles.size(), 2u);
    const auto& frame = *got.profiles[0];
    EXPECT_EQ(frame.first, (FrameKey{5, 500, 12}));
    const auto& [row, column, a] = frame.second.at("A");
    EXPECT_EQ(row, 0u);
    EXPECT_EQ(column, 1u);
    EXPECT_EQ(a->profile_data_x32, (std::vector<double>{10, 10.5, 11, 11.5}));
    EXPECT_TRUE(a->profile_data_x.empty());
    EXPECT_EQ(a->resolution_z, 0.02);
    const auto& b = std::get<2>(frame.second.at("B"));
    EXPECT_EQ(std::get<0>(frame.second.at("B")), 1u);
    EXPECT_EQ(std::get<1>(frame.second.at("B")), 3u);
    EXPECT_EQ(b->profile_data_x, (std::vector<std::int16_t>{7, 8}));
    EXPECT_EQ(b->profile_data_z, (std::vector<std::int16_t>{-5, 6}));
    EXPECT_TRUE(got.profiles[1]->second.empty());
}

// The reader builds max(count, 1) positions, so zero points and one point both give the single
// value 10.
TEST(ScanDataProfiles, ImplicitXWithoutPointsOrWithOneIsTheStartAlone) {
    SceneWriter w;
    w.Put(1).Put(std::uint32_t{1});
    w.ProfileFrameHead(1, 2)
        .ProfileEntry("none", 0, 0, {}, {}, 10.0, 0.5)
        .ProfileEntry("one", 0, 0, {3}, {}, 10.0, 0.5);
    CollectedScanFrames got;
    EXPECT_EQ(got.Read(w.Bytes()).frames_read, 1u);
    ASSERT_EQ(got.profiles.size(), 1u);
    const auto& entries = got.profiles[0]->second;
    EXPECT_EQ(std::get<2>(entries.at("none"))->profile_data_x32, (std::vector<double>{10}));
    EXPECT_EQ(std::get<2>(entries.at("one"))->profile_data_x32, (std::vector<double>{10}));
}

// Separates the two kinds of failure: a frame that was read to its end but contradicts itself is
// skipped, while one that cannot be read ends the loop, leaving later frames unread and uncounted.
TEST(ScanDataProfiles, BrokenFramesAreDroppedAndCounted) {
    struct Case {
        const char* what;
        std::string bytes;
        std::uint32_t read;
        std::uint32_t malformed;
    };
    const auto header = [](std::int32_t kind, std::uint32_t count) {
        SceneWriter w;
        w.Put(kind).Put(count);
        return w.Bytes();
    };
    std::vector<Case> cases;
    {
        SceneWriter w;
        w.Put(1).Put(3);
        w.ProfileFrameHead(1, 1).ProfileEntry("A", 0, 0, {1});
        w.ProfileFrameHead(2, 1).ProfileEntry("A", 0, 0, {40000});  // no 16-bit height
        w.ProfileFrameHead(3, 1).ProfileEntry("A", 0, 0, {1});
        cases.push_back({"a height out of range ends the reading", w.Bytes(), 1, 1});
    }
    {
        SceneWriter w;
        w.Put(1).Put(3);
        // The 0 and 1 for x start and step are there just to reach the count argument.
        w.ProfileFrameHead(1, 1).ProfileEntry("A", 0, 0, {1, 2}, {}, 0, 1, 3);  // says 3, holds 2
        w.ProfileFrameHead(2, 1).ProfileEntry("A", 0, 0, {1, 2}, {5});          // x shorter than z
        w.ProfileFrameHead(3, 1).ProfileEntry("A", 0, 0, {1});
        cases.push_back({"counts that disagree drop only their frame", w.Bytes(), 1, 2});
    }
    {
        SceneWriter w;
        // Both counts fit in 32 bits. The single entry is read, the next one meets the end of the
        // data, and the whole frame is dropped with its good entry; the outer loop stops there
        // instead of counting on.
        w.Put(1).Put(4000000000u);
        w.ProfileFrameHead(1, 4000000000u).ProfileEntry("A", 0, 0, {1});
        cases.push_back({"huge counts stop at the end of the data", w.Bytes(), 0, 1});
    }
    {
        SceneWriter w;
        w.Put(1).Put(2);
        w.ProfileFrameHead(1, 1).ProfileEntry("A", 0, 0, {1});
        w.ProfileFrameHead(2, 1).ProfileEntry("A", 0, 0, {1, 2, 3});
        const std::string whole = w.Bytes();
        // The last four bytes are the flag, the size hint and two empty texts, so cutting five
        // also removes the height 3: the array announces three values and two remain.
        cases.push_back({"data cut short", whole.substr(0, whole.size() - 5), 1, 1});
    }
    // An unknown kind returns before the frame loop, so the announced five frames are not counted
    // as malformed.
    cases.push_back({"kind 3 reads nothing", header(3, 5), 0, 0});
    cases.push_back({"kind 1 with no frames", header(1, 0), 0, 0});
    for (const Case& c : cases) {
        CollectedScanFrames got;
        const auto result = got.Read(c.bytes);
        EXPECT_EQ(result.frames_read, c.read) << c.what;
        EXPECT_EQ(result.malformed_frames, c.malformed) << c.what;
        EXPECT_EQ(got.profiles.size(), c.read) << c.what;
    }
}

// Two rows of three columns need six heights. The second frame has three, is read to its end and
// then dropped, so one frame arrives and one counts as malformed.
TEST(ScanDataClouds, MeshesNeedEveryCellOfTheirGrid) {
    SceneWriter w;
    w.Put(2).Put(std::uint32_t{2});
    w.CloudFrameHead(1, true, 1).MeshEntry("A", 2, 3, {0, 1, 2, 3, 4, 32000});
    w.CloudFrameHead(2, true, 1).MeshEntry("A", 2, 3, {0, 1, 2});  // half a grid
    CollectedScanFrames got;
    const auto result = got.Read(w.Bytes());
    EXPECT_EQ(result.frames_read, 1u);
    EXPECT_EQ(result.malformed_frames, 1u);
    ASSERT_EQ(got.clouds.size(), 1u);
    const auto& frame = *got.clouds[0];
    EXPECT_EQ(std::get<0>(frame).second, 1u);
    EXPECT_EQ(std::get<0>(std::get<0>(frame).first), "sequence");
    const auto& mesh = *std::get<2>(std::get<1>(frame).at("A"));
    EXPECT_EQ(mesh.height_, 2);
    EXPECT_EQ(mesh.width_, 3);
    EXPECT_EQ(mesh.z_pitch_, 0.001);
    EXPECT_EQ(mesh.z_offset_, 5.0);
    EXPECT_EQ(mesh.heights16_.size(), 6u);
}

class ScanDataReplay : public Quorvane::testing::CoreModuleFixture {};

// Loading reports all five frames, but the record keeps two, oldest first: index 0 holds frame 4
// and index 1 frame 5.
TEST_F(ScanDataReplay, ALongCloudFileLeavesItsNewestFramesInTheRecord) {
    SceneWriter w;
    w.Put(2).Put(std::uint32_t{5});
    for (std::uint64_t n = 1; n <= 5; ++n)
        w.CloudFrameHead(n, true, 1).MeshEntry("A", 1, 1, {7});
    const std::string path = folder / "Data/Vek/ScanData.txt";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is loaded. Opening it creates no folders; Data/Vek must already exist.
    std::ofstream(path) << utility::Base64Encode(w.Bytes()) << "\n";
    {
        // The inner block releases the lock before UpdateSettings is called.
        const auto lock = Settings().Lock();
        Settings().ScanModel = 2;
    }
    Settings().UpdateSettings(scan::ScanCommonGuid::ScanModeGuid_);
    EXPECT_EQ(Core().LoadScanDataFile(path), 5u);
    auto& records = DataRecordManager::Instance();
    ASSERT_EQ(records.GetCurrentRecordDataSize(), 2u);
    EXPECT_EQ(std::get<0>(*records.GetPointCloud(0)).second, 4u);
    EXPECT_EQ(std::get<0>(*records.GetPointCloud(1)).second, 5u);

    // Reopening replaces the content. Neither an undecodable line nor a missing file may clear the
    // frames already recorded.
    std::ofstream(path) << "not base64!\n";
    EXPECT_EQ(Core().LoadScanDataFile(path), 0u);
    EXPECT_EQ(Core().LoadScanDataFile(folder / "missing.txt"), 0u);
    EXPECT_EQ(records.GetCurrentRecordDataSize(), 2u) << "nothing changed";
}

// A backend in the emulator role on a scene whose scan data holds three
// profile frames, frame n all at 2n mm (code 100n, z scale 0.02).
class EmulatorScene : public Quorvane::testing::CoreModuleFixture {
protected:
    // The role and the file have to be in place before the core starts, as the frames are expected
    // in the record without an explicit load.
    void BeforeMainLoop() override {
        APPSettingManager::Instance().device_type_ = device_kind;
        SceneWriter w;
        w.Put(1).Put(std::uint32_t{3});
        for (std::uint64_t n = 1; n <= 3; ++n) {
            const std::vector<std::int32_t> codes(40, static_cast<std::int32_t>(100 * n));
            w.ProfileFrameHead(n, 1).ProfileEntry(StandaloneId(), 0, 0, codes);
        }
        // No line break is needed at the end: the reader takes the first line, here the whole
        // file.
        std::ofstream(folder / "Data/Vek/ScanData.txt") << utility::Base64Encode(w.Bytes());
    }
    static std::string StandaloneId() { return std::get<1>(Quorvane::testing::StandaloneMainSensor()); }

    std::uint8_t device_kind = APPSettingManager::kEmulator;
};

TEST_F(EmulatorScene, TheRecordedFramesArePlayedBackAtTheirHeights) {
    ASSERT_EQ(DataRecordManager::Instance().GetCurrentRecordDataSize(), 3u) << "read at the start";
    EXPECT_EQ(PlayBack().GetPlayData().record_count, 3u) << "the desktop program's play-back sees them";
    // An emulator's start leaves play-back on (the desktop program cannot switch it).
    ASSERT_EQ(PlayBack().GetPlayData().playback_state, 1u);
    // The fixture's quiet machine keeps that play data but starts live: into
    // play-back again, then play.
    PlayBack().SetAndProcessEvent(RecordPlayBackStateManager::Event{3});
    PlayBack().SetAndProcessEvent(RecordPlayBackStateManager::Event{6});
    std::vector<std::uint64_t> played;
    // An update need not bring a new frame, so ten steps are allowed for three frames. Number 0 is
    // passed over, as recorded frames start at 1, and so is a repeat of the last number seen.
    for (int step = 0; step < 10 && played.size() < 3; ++step) {
        Core().FixedUpdate();
        const auto& [key, groups] = Core().GetRunTimeMat().processed_frame;
        const std::uint64_t number = std::get<0>(key);
        if (number == 0 || (!played.empty() && played.back() == number))
            continue;
        played.push_back(number);
        const auto& top = std::get<0>(groups);
        ASSERT_TRUE(std::get<0>(top));
        std::size_t valid = 0;
        for (const double z : std::get<1>(top).at(0)->profile_data_z32) {
            // Values from InvalidValue upwards mark points without a height. They are left out of
            // the height check, but at least 30 of the 40 recorded points must remain, so an empty
            // profile cannot pass.
            if (z >= scan::InvalidValue)
                continue;
            ++valid;
            EXPECT_NEAR(z, 2.0 * static_cast<double>(number), 1e-4) << "frame " << number;
        }
        EXPECT_GE(valid, 30u) << "frame " << number;
    }
    EXPECT_EQ(played, (std::vector<std::uint64_t>{1, 2, 3}));
}

class SensorScene : public EmulatorScene {
protected:
    // Runs after the base has set its emulator default and before BeforeMainLoop reads
    // device_kind.
    SensorScene() { device_kind = APPSettingManager::kSensor; }
};

// The same file with three frames is written here too, so the empty record comes from the sensor
// role and not from missing data.
TEST_F(SensorScene, ASensorLeavesTheFileAlone) {
    EXPECT_EQ(DataRecordManager::Instance().GetCurrentRecordDataSize(), 0u);
    EXPECT_EQ(PlayBack().GetPlayData().record_count, 0u);
}

}  // namespace
