// Live scan data: the image reply's msgpack buffer byte for byte, its guarded
// reading, the reply limit, and the profile report.

#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/command/CoreFrameAccess.h"
#include "Quorvane/command/ScanDataCmds.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/records/ProfileData.h"

#include <gtest/gtest.h>
#include <json/value.h>
#include <opencv2/core/mat.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quorvane;
using namespace Quorvane::command;

// Takes ints so that call sites can list values above 127, such as 0xff, without casts; each is
// narrowed to one char. Appending them one at a time also keeps zero bytes, at which a plain C
// string would end.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int value : values) {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

// The one-byte msgpack head 0xa0 + length holds at most 31 characters: "R" becomes 0xa1 'R'. A
// 36-character guid is too long for it, so the byte-exact test spells out the two-byte head 0xd9
// 0x24 by hand.
std::string Fixstr(const std::string& text) { return std::string(1, static_cast<char>(0xa0 + text.size())) + text; }

TEST(CaptureOriginImageCmdReply, BufferIsByteExactWithTheImageAsBin) {
    CaptureOriginImageCmdReply reply("3FA67F29-E5D5-45B0-AE78-69DC37854BAA");
    reply.run_time_guid = "R";
    reply.device_id = "A1";
    // The three values need three integer encodings: -1 fits in a single byte, 200 takes an
    // unsigned 8-bit head, and -200 a signed 16-bit one (0xff38).
    reply.material_setting[0] = -1;
    reply.material_setting[1] = 200;
    reply.material_setting[2] = -200;
    auto image = std::make_shared<cv::Mat>(2, 2, CV_8UC1);
    // Four different pixel values make swapped rows or columns show up in the expected 1, 2, 3, 4.
    image->at<std::uint8_t>(0, 0) = 1;
    image->at<std::uint8_t>(0, 1) = 2;
    image->at<std::uint8_t>(1, 0) = 3;
    image->at<std::uint8_t>(1, 1) = 4;
    auto points = std::make_shared<scan::ImgLightPointList>();
    points->push_back({1.0f, 0.5f, 7, 9});  // brightness 7, width 9
    // Set to 3 beforehand, so the expected 1 proves that the fill replaces it with the channel
    // count of the CV_8UC1 image.
    reply.channels = 3;
    CaptureOriginImageCmdReplyFillBufferInternal(reply, ImageFrame{5, image, points});

    // The light point ends the buffer as an array of one holding an array of four: 1.0 and 0.5 as
    // 64-bit floats, then width 9 ahead of brightness 7, the reverse of the order in which the
    // point was built.
    const std::string expected =
        std::string("\xd9\x24", 2) + "3FA67F29-E5D5-45B0-AE78-69DC37854BAA" + Fixstr("R") + Fixstr("GetCaptureImage") +
        Fixstr("Get origion capture image!") + Fixstr("A1") +
        Bytes({0xff, 0xcc, 0xc8, 0xd1, 0xff, 0x38}) +  // -1, 200, -200
        Bytes({0x01, 0x02, 0x02}) +                    // channels 1, width 2, height 2
        Bytes({0xc4, 0x04, 1, 2, 3, 4}) +              // the image as bin 8
        Bytes({0x91, 0x94, 0xcb, 0x3f, 0xf0, 0, 0, 0, 0, 0, 0, 0xcb, 0x3f, 0xe0, 0, 0, 0, 0, 0, 0, 9, 7});
    const auto buffer = reply.ConvertToBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(*buffer, expected);

    // Starts with a different guid, so the equality below can only come from the buffer.
    CaptureOriginImageCmdReply read("x");
    ASSERT_TRUE(read.ConvertFromBuffer(buffer));
    EXPECT_EQ(read.guid, reply.guid);
    EXPECT_EQ(read.run_time_guid, "R");
    EXPECT_EQ(read.device_id, "A1");
    EXPECT_EQ(read.material_setting[2], -200);
    EXPECT_EQ(read.bytes, reply.bytes);
    EXPECT_EQ(read.light_points, reply.light_points);
    // Writing the read reply again also covers what is not compared one by one, such as channels,
    // width and height.
    EXPECT_EQ(*read.ConvertToBuffer(), expected);
}

TEST(CaptureOriginImageCmdReply, AnImageWithoutRowsLeavesTheDefaultsAndOneZeroByte) {
    CaptureOriginImageCmdReply reply("G");
    // Both the matrix without rows and the null point list must still produce their elements,
    // since the msgpack fields are found by position alone.
    CaptureOriginImageCmdReplyFillBufferInternal(reply, ImageFrame{1, std::make_shared<cv::Mat>(), nullptr});
    const auto buffer = reply.ConvertToBuffer();
    // ..., channels 3, width 0, height 0, bin of one 0x00, no light points.
    EXPECT_EQ(buffer->substr(buffer->size() - 7), Bytes({0x03, 0x00, 0x00, 0xc4, 0x01, 0x00, 0x90}));
}

TEST(CaptureOriginImageCmdReply, ReadingRefusesShortOrMistypedBuffersAndHugeCounts) {
    CaptureOriginImageCmdReply reply("G");
    reply.light_points.emplace_back(1.0, 2.0, 3, 4);
    const std::string whole = *reply.ConvertToBuffer();
    // Tries each proper prefix, from the empty text to one byte short; the streamed size tells
    // which length was accepted.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        CaptureOriginImageCmdReply read("x");
        EXPECT_FALSE(read.ConvertFromBuffer(std::make_shared<std::string>(whole.substr(0, size)))) << size;
    }
    // The image sent as str, not bin.
    std::string mistyped = whole;
    const auto bin = mistyped.find(Bytes({0xc4, 0x01, 0x00}));
    ASSERT_NE(bin, std::string::npos);
    // 0xd9 heads a str with a one-byte length, just as 0xc4 heads a bin with one. The rest of the
    // buffer still lines up, so the refusal is down to the type alone.
    mistyped[bin] = static_cast<char>(0xd9);
    CaptureOriginImageCmdReply read("x");
    EXPECT_FALSE(read.ConvertFromBuffer(std::make_shared<std::string>(mistyped)));
    // A light-point count far beyond the bytes that follow.
    std::string huge = whole.substr(0, whole.size() - 22) + Bytes({0xdd, 0x7f, 0xff, 0xff, 0xff});
    // The 22 bytes cut off are the whole light-point array: 1 + 1 for the two array heads, 9 + 9
    // for the doubles and 1 + 1 for the small integers. The new head announces 0x7fffffff points
    // and nothing follows it.
    EXPECT_FALSE(read.ConvertFromBuffer(std::make_shared<std::string>(huge)));
    EXPECT_FALSE(read.ConvertFromBuffer(nullptr));
}

TEST(CaptureOriginCmdRequest, AsksForAnImageOnlyWithinTheReplyLimit) {
    // Keeps the replies alive until both requests have run, as the limit concerns live objects.
    std::vector<std::unique_ptr<CaptureOriginImageCmdReply>> replies;
    // Tops the count up to ten instead of creating ten, so replies already alive are taken into
    // account.
    while (CaptureOriginImageCmdReply::LiveReplies() < 10) {
        replies.push_back(std::make_unique<CaptureOriginImageCmdReply>("G"));
    }
    CaptureOriginCmdRequest request("D325A6E1-F326-47E9-8228-F69C13A546D9");
    request.VekInCoreModulePost();
    EXPECT_TRUE(request.logic_work_pending) << "10 live replies still pass";
    // The eleventh live reply is the first to block a request.
    replies.push_back(std::make_unique<CaptureOriginImageCmdReply>("G"));
    CaptureOriginCmdRequest refused("D325A6E1-F326-47E9-8228-F69C13A546D9");
    refused.VekInCoreModulePost();
    EXPECT_FALSE(refused.logic_work_pending);
}

// The x values and exposure indices are filled in whatever the flags say, so a report that leaves
// them out must have gone by the flags.
std::shared_ptr<scan::ProfileData> Profile(bool uniform, bool colour) {
    auto profile = std::make_shared<scan::ProfileData>();
    profile->uniform_sampling = uniform;
    profile->resolution = 0.05;
    profile->x_begin = -10.0;
    profile->profile_data_z32 = {1.5, 2.5};
    profile->profile_data_x32 = {0.0, 0.05};
    profile->has_exposure_index = colour;
    profile->exposure_index = {0, 1};
    return profile;
}

// The modules_ member is constructed before SetUp and destroyed after TearDown, so both run inside
// its scope.
class ScanProfileReport : public ::testing::Test {
protected:
    void SetUp() override {
        auto& settings = setting::CoreSettingManager::Instance();
        const auto lock = settings.Lock();
        settings.ProfileDisplay.sensors = {{"S1", 0, 0, true}, {"S2", 2, 0, true}, {"S3", 0, 1, false}};
        settings.ProfileDisplay.top_show = true;
    }
    // Drops the published frame so that the next test does not start with it.
    void TearDown() override { CoreFrameAccess::Clear(); }

    // The state is copied but its frame pointer is shared with the copy, so the tests fill the map
    // completely before they publish.
    void Publish(const CoreFrameState& state) {
        CoreFrameAccess::PublishCoreFrame(std::make_shared<const CoreFrameState>(state));
    }

    tools::testing::ToolModulesScope modules_;
};

TEST_F(ScanProfileReport, ShownSensorsAndGroupsWithTheirKeys) {
    CoreFrameState state;
    state.frame = std::make_shared<MatchedProfileType>();
    state.frame->second["S1"] = {0, 0, Profile(true, true)};
    state.frame->second["S2"] = {2, 0, Profile(false, false)};
    state.frame->second["S3"] = {0, 1, Profile(false, false)};  // not shown
    state.frame->second["S9"] = {0, 2, Profile(false, false)};  // not in the show list
    state.top = {true, {}};                                    // present but empty
    state.bottom = {true, {Profile(false, false)}};            // not selected for display
    Publish(state);

    GetScanProfileCmd command("2FF9A41F-CD80-4C9C-84D5-F748C05E47E3");
    command.VekInCoreModulePost();
    Json::Value written;
    ASSERT_TRUE(command.ConvertToJsonValue(written));
    ASSERT_EQ(written["src_profiles"].size(), 2u);
    EXPECT_FALSE(written.isMember("top_profile"));
    EXPECT_FALSE(written.isMember("bottom_profile"));
    EXPECT_FALSE(written.isMember("cur_tool_data_source"));
    // The order of the entries is left open: each one is recognised by the last two characters of
    // its show name.
    for (const auto& entry : written["src_profiles"]) {
        const std::string show = entry["show_name"].asString();
        if (show.substr(show.size() - 2) == "S1") {
            EXPECT_EQ(show, "Top-S1");
            EXPECT_FALSE(entry.isMember("profile_data_x_real")) << "uniform: no x values";
            EXPECT_FALSE(entry.isMember("profile_data_x"));
            EXPECT_EQ(entry["color_flag"].size(), 2u);
            EXPECT_TRUE(entry["color_flag_exposure_map"].isNull()) << "no exposure entry for the sensor";
        } else {
            EXPECT_EQ(show, "Bottom-S2") << "row 2 is a bottom row";
            EXPECT_EQ(entry["profile_data_x_real"].size(), 2u);
            EXPECT_FALSE(entry.isMember("color_flag"));
        }
        EXPECT_EQ(entry["profile_data_z_real"][1].asDouble(), 2.5);
    }
}

TEST_F(ScanProfileReport, ARemovedDataSourceToolLeavesTheEnvelopeAlone) {
    tools::testing::TestJobScope job;
    CoreFrameState state;
    // S1 is marked as shown, and the top profile has data with top_show on, so the missing keys
    // below are the effect of this id, for which the test adds no tool.
    state.data_source_tool_run_time_guid = "GONE";
    state.frame = std::make_shared<MatchedProfileType>();
    state.frame->second["S1"] = {0, 0, Profile(true, false)};
    state.top = {true, {Profile(true, false)}};
    Publish(state);
    GetScanProfileCmd command("2FF9A41F-CD80-4C9C-84D5-F748C05E47E3");
    command.VekInCoreModulePost();
    Json::Value written;
    ASSERT_TRUE(command.ConvertToJsonValue(written));
    for (const char* key : {"src_profiles", "top_profile", "bottom_profile", "cur_tool_data_source"}) {
        EXPECT_FALSE(written.isMember(key)) << key;
    }
}

}  // namespace
