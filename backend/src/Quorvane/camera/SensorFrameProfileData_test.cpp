#include "Quorvane/camera/SensorFrameProfileData.h"

#include "Quorvane/records/ProfileData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quorvane {
namespace {

std::shared_ptr<SensorFrameProfileData> MakeRecord(bool uniform) {
    auto record = std::make_shared<SensorFrameProfileData>();
    record->sensor_id = "assist-1";
    record->frame_number = (1ull << 32) + 7;
    record->time_stamp = 123456789012ull;
    record->encoder_value = -4242;
    record->row_index = 1;
    record->column_index = 3;
    auto profile = std::make_shared<scan::ProfileData>();
    profile->order_ = false;
    profile->uniform_sampling = uniform;
    profile->resolution = 0.05;
    profile->x_begin = -12.5;
    profile->x_end = -12.3;
    profile->resolution_x = 0.001;
    profile->resolution_z = 0.002;
    profile->profile_data_z = {5, -20, 200, -100};
    if (!uniform) {
        profile->profile_data_x = {30000, -30000, 32000, 0};
    }
    profile->alignment_angle_x = 0.5;
    profile->alignment_angle_y = -1.25;
    profile->alignment_angle_z = 2.0;
    profile->alignment_shift_x = 3.0;
    profile->alignment_shift_y = 4.0;
    profile->alignment_shift_z = -5.0;
    profile->has_exposure_index = true;
    profile->exposure_index = {0, 1, 1000000000u, 2};
    profile->has_intensity = true;
    profile->intensity = {0, 17, 255, 9};
    profile->profile_data_z32 = {1.0, 2.0, 3.0, 4.0};  // not carried
    profile->z_top = 9.0;                              // not carried
    profile->name = "not carried";
    record->profile = profile;
    return record;
}

std::shared_ptr<SensorFrameProfileData> RoundTrip(const std::shared_ptr<SensorFrameProfileData>& record) {
    const auto bytes = SensorFrameProfileData::FastSerialization(record);
    return SensorFrameProfileData::FastDeserialization(bytes->data(), static_cast<std::uint32_t>(bytes->size()));
}

TEST(SensorFrameProfileData, RoundTripKeepsTheCarriedFields) {
    for (bool uniform : {false, true}) {
        SCOPED_TRACE(uniform);
        const auto source = MakeRecord(uniform);
        const auto copy = RoundTrip(source);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->sensor_id, source->sensor_id);
        EXPECT_EQ(copy->frame_number, source->frame_number);
        EXPECT_EQ(copy->time_stamp, source->time_stamp);
        EXPECT_EQ(copy->encoder_value, source->encoder_value);
        EXPECT_EQ(copy->row_index, 1u);
        EXPECT_EQ(copy->column_index, 3u);
        const scan::ProfileData& in = *source->profile;
        const scan::ProfileData& out = *copy->profile;
        EXPECT_EQ(out.order_, in.order_);
        EXPECT_EQ(out.uniform_sampling, uniform);
        EXPECT_EQ(out.resolution, in.resolution);
        EXPECT_EQ(out.x_begin, in.x_begin);
        EXPECT_EQ(out.x_end, in.x_end);
        EXPECT_EQ(out.resolution_x, in.resolution_x);
        EXPECT_EQ(out.resolution_z, in.resolution_z);
        EXPECT_EQ(out.profile_data_z, in.profile_data_z);
        EXPECT_EQ(out.profile_data_x, in.profile_data_x);
        EXPECT_EQ(out.alignment_angle_y, in.alignment_angle_y);
        EXPECT_EQ(out.alignment_shift_z, in.alignment_shift_z);
        EXPECT_EQ(out.exposure_index, in.exposure_index);
        EXPECT_EQ(out.has_intensity, true);
        EXPECT_EQ(out.intensity, in.intensity);
        EXPECT_TRUE(out.profile_data_z32.empty());
        EXPECT_EQ(out.z_top, 0.0);
        EXPECT_TRUE(out.name.empty());
        EXPECT_EQ(out.y_values, std::vector<double>(4, 0.0));
        if (uniform) {
            ASSERT_EQ(out.profile_data_x32.size(), 4u);
            EXPECT_DOUBLE_EQ(out.profile_data_x32[3], -12.5 + 3 * 0.05);
        } else {
            EXPECT_TRUE(out.profile_data_x32.empty());
        }
    }
}

TEST(SensorFrameProfileData, PacksEachValueInItsSmallestForm) {
    auto record = MakeRecord(true);
    record->sensor_id = std::string(40, 'a');
    record->profile->profile_data_z = {5, -20, 200, -100, 30000, 32000, -30000};
    record->profile->has_exposure_index = false;
    record->profile->exposure_index.clear();
    record->profile->has_intensity = false;
    record->profile->intensity.clear();
    const std::string bytes = *SensorFrameProfileData::FastSerialization(record);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xd9u);  // str8
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 40u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[42]), 0xcfu);  // uint64 frame number

    // The Z codes follow the five doubles after the two flags.
    const std::string codes("\x97\x05\xec\xcc\xc8\xd0\x9c\xcd\x75\x30\xcd\x7d\x00\xd1\x8a\xd0", 16);
    EXPECT_NE(bytes.find(codes), std::string::npos);

    record->sensor_id = std::string(31, 'b');
    EXPECT_EQ(static_cast<unsigned char>((*SensorFrameProfileData::FastSerialization(record))[0]), 0xbfu);
}

TEST(SensorFrameProfileData, EmptyProfilesPackEmptyArrays) {
    for (bool uniform : {false, true}) {
        auto record = MakeRecord(uniform);
        auto& profile = *record->profile;
        profile.profile_data_z.clear();
        profile.profile_data_x.clear();
        profile.exposure_index.clear();
        profile.intensity.clear();
        const std::string bytes = *SensorFrameProfileData::FastSerialization(record);
        const std::string twoEmpty("\x90\x90", 2);
        EXPECT_EQ(bytes.find(twoEmpty) != std::string::npos, !uniform);
        const auto copy = SensorFrameProfileData::FastDeserialization(bytes.data(), bytes.size());
        ASSERT_TRUE(copy);
        EXPECT_TRUE(copy->profile->profile_data_z.empty());
        EXPECT_TRUE(copy->profile->profile_data_x32.empty());
    }
}

TEST(SensorFrameProfileData, BytesCutAnywhereGiveNoRecord) {
    const std::string bytes = *SensorFrameProfileData::FastSerialization(MakeRecord(false));
    EXPECT_FALSE(SensorFrameProfileData::FastDeserialization(bytes.data(), 0));
    EXPECT_FALSE(SensorFrameProfileData::FastDeserialization(nullptr, 10));
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        EXPECT_FALSE(SensorFrameProfileData::FastDeserialization(bytes.data(), static_cast<std::uint32_t>(cut)))
            << cut;
    }
}

TEST(SensorFrameProfileData, MalformedRecordsAreRefused) {
    struct Case {
        const char* name;
        void (*spoil)(scan::ProfileData&);
    };
    const Case cases[] = {
        {"X codes shorter than Z codes", [](scan::ProfileData& p) { p.profile_data_x.pop_back(); }},
        {"X codes missing", [](scan::ProfileData& p) { p.profile_data_x.clear(); }},
        {"intensity longer", [](scan::ProfileData& p) { p.intensity.push_back(1); }},
        {"flagged intensity missing", [](scan::ProfileData& p) { p.intensity.clear(); }},
        {"exposure indexes shorter", [](scan::ProfileData& p) { p.exposure_index.resize(2); }},
        {"unflagged exposure indexes of another length",
         [](scan::ProfileData& p) {
             p.has_exposure_index = false;
             p.exposure_index.resize(9);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = MakeRecord(false);
        c.spoil(*record->profile);
        EXPECT_FALSE(RoundTrip(record));
    }
}

TEST(SensorFrameProfileData, WrongTypesAreRefused) {
    // A nil in place of the frame number, a string in place of a flag, and an
    // array header that claims far more elements than the message holds.
    const std::string good = *SensorFrameProfileData::FastSerialization(MakeRecord(false));
    std::string nilFrame = good;
    nilFrame[9] = static_cast<char>(0xc0);
    EXPECT_FALSE(SensorFrameProfileData::FastDeserialization(nilFrame.data(), nilFrame.size()));

    const std::string hugeArray("\xa1\x61\x01\x02\x03\x01\x02\xc3\xc3"
                                "\xcb\x00\x00\x00\x00\x00\x00\x00\x00"
                                "\xcb\x00\x00\x00\x00\x00\x00\x00\x00"
                                "\xcb\x00\x00\x00\x00\x00\x00\x00\x00"
                                "\xcb\x00\x00\x00\x00\x00\x00\x00\x00"
                                "\xcb\x00\x00\x00\x00\x00\x00\x00\x00"
                                "\xdd\xff\xff\xff\xff",
                                9 + 5 * 9 + 5);
    EXPECT_FALSE(SensorFrameProfileData::FastDeserialization(hugeArray.data(), hugeArray.size()));

    auto negativeRow = MakeRecord(true);
    std::string bytes = *SensorFrameProfileData::FastSerialization(negativeRow);
    const std::size_t rowAt = 9 + 9 + 9 + 3;  // id, frame, stamp (uint64), encoder (int16)
    ASSERT_EQ(bytes[rowAt], '\x01');
    bytes[rowAt] = static_cast<char>(0xff);  // -1
    EXPECT_FALSE(SensorFrameProfileData::FastDeserialization(bytes.data(), bytes.size()));
}

TEST(SensorFrameProfileData, RecordWithoutProfilePacksNothing) {
    auto record = std::make_shared<SensorFrameProfileData>();
    EXPECT_TRUE(SensorFrameProfileData::FastSerialization(record)->empty());
    EXPECT_TRUE(SensorFrameProfileData::FastSerialization(nullptr)->empty());
}

}  // namespace
}  // namespace Quorvane
