// Profile frames and camera images: the decoding rules, the bounds that drop
// a message and what the GUI step puts on the hub.

#include "command/ScanPublicationCommands.h"

#include "command/PublicationTesting.h"
#include "command/RecordingCommandModels.h"
#include "command/ScanPublicationDecoder.h"
#include "common/desktop/TextUtility.h"

#include <gtest/gtest.h>
#include <json/value.h>
#include <msgpack.hpp>

#include <string>
#include <vector>

namespace Quorvane::command {
namespace {

using namespace CommandObjectType;
using Profile = FrameProfileDataInfo::ProfileDataInfo;

// Text that is not JSON fails the test and yields a null value; the parsed value is dereferenced
// only when ok is true.
Json::Value Parse(const std::string& text) {
    const auto [ok, value] = utility::StdStringToJson(text);
    EXPECT_TRUE(ok) << text;
    return ok ? *value : Json::Value();
}

// Decodes a profile that has to be accepted. x and z are parallel lists: a bad point is marked in
// place and not removed, so index i means the same point in both, and the sizes must agree.
Profile DecodeOk(const std::string& text) {
    Profile profile;
    std::string problem;
    EXPECT_TRUE(DecodeProfile(Parse(text), profile, problem)) << problem;
    EXPECT_EQ(profile.x_values.size(), profile.z_values.size());
    return profile;
}

// The rows also pin the defaults: without uniform_sampling a profile is read as non-uniform, and a
// missing start or trans_z counts as 0. When both forms are present only the real one is used, so
// that row yields the single point 7.25 and not three.
TEST(ProfileDecoding, PointsOfBothFormsFollowTheirRules) {
    struct PointCase {
        const char* name;
        std::string profile;
        std::vector<float> x;
        std::vector<float> z;
    };
    // The rows compare whole vectors with ==, so this marker has to be a value equal to itself;
    // with a NaN the rows that expect it could not match.
    const float bad = kInvalidPoint;
    // Point 3 of the first row has x = 10 + 3 * 0.5 = 11.5. With resolution_z 0.5 and trans_z 2,
    // raw 30000 gives 15002 and -30000 gives -14998. The limit applies to the raw number: -30001
    // is bad although it would scale to -14998.5. In uniform rows a bad z keeps its computed x,
    // while in non-uniform rows a bad or missing coordinate on one axis marks the point bad on
    // both.
    const std::vector<PointCase> cases{
        {"uniform integer x from start and step",
         R"({"uniform_sampling": true, "start": 10, "step": 0.5, "resolution_z": 1, "profile_data_z": [0, 1, 2, 3]})",
         {10, 10.5, 11, 11.5},
         {0, 1, 2, 3}},
        {"uniform integer limit 30000 inclusive",
         R"({"uniform_sampling": true, "start": 0, "step": 1, "resolution_z": 0.5, "trans_z": 2,
             "profile_data_z": [30000, -30001, -30000]})",
         {0, 1, 2},
         {15002, bad, -14998}},
        {"non-uniform integer invalid in both",
         R"({"uniform_sampling": false, "resolution_x": 2, "trans_x": 1, "resolution_z": 1,
             "profile_data_z": [5, -30001, 7], "profile_data_x": [1, 2, 30001]})",
         {3, bad, bad},
         {5, bad, bad}},
        {"real form limit 1000000 inclusive",
         R"({"uniform_sampling": true, "start": 1, "step": 1, "profile_data_z_real": [1000000, 1000000.5, -2.5]})",
         {1, 2, 3},
         {1000000, bad, -2.5}},
        {"non-uniform real",
         R"({"profile_data_z_real": [1.5, 2, 3], "profile_data_x_real": [-4, 1000001, 6]})",
         {-4, bad, 6},
         {1.5, bad, 3}},
        {"real form preferred over the integer form",
         R"({"uniform_sampling": true, "step": 1, "profile_data_z_real": [7.25],
             "profile_data_z": [1, 2, 3], "resolution_z": 100})",
         {0},
         {7.25}},
        {"short x list leaves the missing points invalid (integer)",
         R"({"resolution_x": 1, "resolution_z": 1, "profile_data_z": [1, 2, 3], "profile_data_x": [4]})",
         {4, bad, bad},
         {1, bad, bad}},
        {"short x list leaves the missing points invalid (real)",
         R"({"profile_data_z_real": [1, 2], "profile_data_x_real": []})",
         {bad, bad},
         {bad, bad}},
        {"no data members", R"({"start": 3})", {}, {}},
    };
    for (const PointCase& row : cases) {
        SCOPED_TRACE(row.name);
        const Profile profile = DecodeOk(row.profile);
        EXPECT_EQ(profile.x_values, row.x);
        EXPECT_EQ(profile.z_values, row.z);
    }
}

TEST(ProfileDecoding, ExposureMapOnlyWithColourFlags) {
    // A map without color_flag is no error: the profile decodes and the map is left out.
    const Profile without =
        DecodeOk(R"({"profile_data_z": [], "color_flag_exposure_map": [{"index": 1, "value": 2}]})");
    EXPECT_TRUE(without.color_exposure_map.empty());
    EXPECT_TRUE(without.color_flags.empty());

    const Profile with = DecodeOk(
        R"({"color_flag": [0, 4294967295], "color_flag_exposure_map": [{"index": -1, "value": 2}, {"index": 3, "value": 4}]})");
    // 4294967295 is the largest unsigned 32-bit number and must not turn negative on the way. The
    // map below is signed, so an index of -1 is kept.
    EXPECT_EQ(with.color_flags, (std::vector<std::uint64_t>{0, 4294967295u}));
    EXPECT_EQ(with.color_exposure_map, (std::vector<std::pair<std::int32_t, std::int32_t>>{{-1, 2}, {3, 4}}));
}

// Builds a JSON array of ones, so NumberList(3) gives [1,1,1] and NumberList(0) gives []. It lets
// the point limit be tested from both sides.
std::string NumberList(std::size_t count) {
    std::string list = "[";
    for (std::size_t i = 0; i < count; ++i) {
        list += i == 0 ? "1" : ",1";
    }
    return list + "]";
}

// A refusal takes both a false return and a reason, since GetScanProfileCmd logs that reason. The
// rows cover a profile that is no object, members and elements of the wrong JSON type, a fraction
// in an integer list, a negative colour flag, a map entry without its value, and one point too
// many in either form.
TEST(ProfileDecoding, UnreadableProfilesAreRefused) {
    const std::vector<std::string> cases{
        "[]",
        R"({"start": "10"})",
        R"({"uniform_sampling": 1})",
        R"({"profile_data_z": [1, "2"]})",
        R"({"profile_data_z": [1.5]})",
        R"({"profile_data_z": {"a": 1}})",
        R"({"profile_data_z_real": [1, null]})",
        R"({"profile_data_z": [1], "profile_data_x": [true]})",
        R"({"color_flag": [-1]})",
        R"({"color_flag": [1], "color_flag_exposure_map": [{"index": 1}]})",
        R"({"profile_data_z": )" + NumberList(kMaxProfilePoints + 1) + "}",
        R"({"uniform_sampling": true, "profile_data_z_real": )" + NumberList(kMaxProfilePoints + 1) + "}",
    };
    for (const std::string& text : cases) {
        // Shortened because the oversized rows would otherwise flood the failure output.
        SCOPED_TRACE(text.substr(0, 80));
        // Made anew for each row, so a reason left by an earlier row cannot satisfy the check
        // below.
        Profile profile;
        std::string problem;
        EXPECT_FALSE(DecodeProfile(Parse(text), profile, problem));
        EXPECT_FALSE(problem.empty());
    }
    // Exactly kMaxProfilePoints points still decode, which fixes the limit as inclusive.
    Profile largest;
    std::string problem;
    EXPECT_TRUE(DecodeProfile(
        Parse(R"({"uniform_sampling": true, "profile_data_z": )" + NumberList(kMaxProfilePoints) + "}"),
        largest, problem));
    EXPECT_EQ(largest.z_values.size(), kMaxProfilePoints);
}

// Source profiles carry their own name and grid position, whereas top_profile and bottom_profile
// are named groups that hold their profiles in a list.
TEST(ProfileDecoding, FrameKeepsItsGroupsAndSources) {
    std::string problem;
    const auto frame = DecodeProfileFrame(Parse(R"({
        "src_profiles": [{"show_name": "s0", "row_index": 2, "column_index": 3, "profile_data_z_real": [1]},
                         {"show_name": "s1", "profile_data_z": [1, 2]}],
        "top_profile": {"show_name": "top", "list": [{"profile_data_z": [1]}]},
        "bottom_profile": {"show_name": "bottom"},
        "cur_tool_data_source": [{}, {}]})"),
                                          problem);
    // Has to stop the test on failure, because the lines below dereference the frame.
    ASSERT_TRUE(frame) << problem;
    ASSERT_EQ(frame->src_profiles.size(), 2u);
    EXPECT_EQ(frame->src_profiles[0].show_name, "s0");
    EXPECT_EQ(frame->src_profiles[0].row_index, 2u);
    EXPECT_EQ(frame->src_profiles[0].column_index, 3u);
    EXPECT_EQ(frame->src_profiles[1].profile->z_values.size(), 2u);
    EXPECT_EQ(frame->top_profile.show_name, "top");
    EXPECT_EQ(frame->top_profile.profiles.size(), 1u);
    EXPECT_EQ(frame->bottom_profile.show_name, "bottom");
    // A group with a name but no list is valid and simply empty.
    EXPECT_TRUE(frame->bottom_profile.profiles.empty());
    EXPECT_EQ(frame->cur_tool_data_source.size(), 2u);
}

// The limit counts source profiles and group profiles together: 32 + 32 = 64 passes, 33 + 32 = 65
// does not, though neither list alone is over it. A cur_tool_data_source of 65 entries is refused
// as well.
TEST(ProfileDecoding, FrameOfMoreThan64ProfilesOrWithABadPartIsDropped) {
    // list(2) gives [{},{}]. An empty object is a valid profile without points, so only the number
    // of entries decides.
    auto list = [](std::size_t count) {
        std::string text = "[";
        for (std::size_t i = 0; i < count; ++i) {
            text += i == 0 ? "{}" : ",{}";
        }
        return text + "]";
    };
    std::string problem;
    EXPECT_TRUE(DecodeProfileFrame(
        Parse(R"({"src_profiles": )" + list(32) + R"(, "top_profile": {"list": )" + list(32) + "}}"),
        problem));
    // The last three rows put the fault at different depths: a group that is an array, a negative
    // row_index, and a text step inside a group's list. One bad part drops the whole frame.
    for (const std::string& text :
         {R"({"src_profiles": )" + list(33) + R"(, "top_profile": {"list": )" + list(32) + "}}",
          R"({"cur_tool_data_source": )" + list(65) + "}", std::string(R"({"top_profile": []})"),
          std::string(R"({"src_profiles": [{"row_index": -1}]})"),
          std::string(R"({"bottom_profile": {"list": [{"step": "x"}]}})")}) {
        SCOPED_TRACE(text.substr(0, 80));
        problem.clear();
        EXPECT_FALSE(DecodeProfileFrame(Parse(text), problem));
        EXPECT_FALSE(problem.empty());
    }
}

// Sends publications through a real command and records what reaches the hub. The slot adds its
// own UpdateProfileData entry to the trace, so that the order against the other hub events can be
// compared.
class ProfilePublication : public ::testing::Test {
protected:
    void SetUp() override {
        auto& hub = ui::UISignalsAndSlots::Instance();
        // A direct connection runs the slot inside the emit, which puts its entry at the right
        // place in the trace and needs no event loop.
        connection_ = QObject::connect(
            &hub, &ui::UISignalsAndSlots::UpdateProfileData, &hub,
            [this](std::shared_ptr<FrameProfileDataInfo> frame) {
                frames_.push_back(frame);
                scope_.models.trace->Add("UpdateProfileData");
            },
            Qt::DirectConnection);
    }
    // The hub is both sender and context of the connection and outlives the fixture, while the
    // slot captures this; left connected, it would run on a destroyed fixture.
    void TearDown() override { QObject::disconnect(connection_); }

    // Uses a new command for each text, so whatever carries over between calls comes from the
    // static cache in RunLogic and not from frame_.
    void Publish(const std::string& text) {
        GetScanProfileCmd command;
        testing::DeliverPublication(command, text);
    }

    // The hub's events, the problems logged left out.
    std::vector<std::string> ShownWithoutLog() const {
        std::vector<std::string> shown;
        for (const std::string& event : scope_.Events()) {
            // rfind with position 0 tests for a prefix only, so an event that has LogMsg further
            // in is kept.
            if (event.rfind("LogMsg", 0) != 0) {
                shown.push_back(event);
            }
        }
        return shown;
    }

    testing::CommandFamilyScope scope_;
    QMetaObject::Connection connection_;
    std::vector<std::shared_ptr<FrameProfileDataInfo>> frames_;
};

TEST_F(ProfilePublication, FrameFollowsTheClearingOfThePrimitives) {
    Publish(
        R"({"top_profile": {"show_name": "t", "list": [{"uniform_sampling": true, "profile_data_z_real": [2]}]}})");
    // Compares the complete trace, log lines included: a swapped order or a logged problem would
    // fail here.
    EXPECT_EQ(scope_.Events(), (std::vector<std::string>{"ClearToolPrimitives", "UpdateProfileData"}));
    ASSERT_EQ(frames_.size(), 1u);
    EXPECT_EQ(frames_[0]->top_profile.profiles.at(0)->z_values, std::vector<float>{2});
}

// A stopped sensor sends its last frame again: each copy shows as the first
// did, and a frame equal to one before another (or before a broken one) too.
TEST_F(ProfilePublication, FrameSentAgainShowsEachTime) {
    const std::string two =
        R"({"top_profile": {"show_name": "t", "list": [{"uniform_sampling": true, "profile_data_z_real": [2]}]}})";
    const std::string five =
        R"({"top_profile": {"show_name": "t", "list": [{"uniform_sampling": true, "profile_data_z_real": [5]}]}})";
    // Covers a direct repeat, a return to two after five, and a return after each kind of failure,
    // unparsable text and JSON of the wrong shape. Six of the eight texts show a frame, so the
    // expected values end up as 2, 2, 5, 2, 2, 2.
    const std::vector<std::string> sent = {two, two, five, two, "{not json", two, R"({"src_profiles": 3})",
                                           two};
    std::vector<float> expected;
    for (const std::string& text : sent) {
        SCOPED_TRACE(text);
        // Cleared before each text, so that the comparison sees the events of this publication
        // alone.
        scope_.models.trace->Clear();
        Publish(text);
        const std::vector<std::string> shown = ShownWithoutLog();
        if (text == two || text == five) {
            expected.push_back(text == two ? 2.0f : 5.0f);
            EXPECT_EQ(shown, (std::vector<std::string>{"ClearToolPrimitives", "UpdateProfileData"}));
        } else {
            // A broken text must not bring the remembered frame back to the views.
            EXPECT_EQ(shown, std::vector<std::string>{"ClearToolPrimitives"});
        }
    }
    // Contents are checked after the last text was sent. Repeats may share one frame object, so a
    // later publication that altered an earlier frame would show up here.
    ASSERT_EQ(frames_.size(), expected.size());
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        ASSERT_TRUE(frames_[i]);
        EXPECT_EQ(frames_[i]->top_profile.show_name, "t");
        EXPECT_EQ(frames_[i]->top_profile.profiles.at(0)->z_values, std::vector<float>{expected[i]}) << i;
    }
}

TEST_F(ProfilePublication, UnreadableFrameOnlyClearsThePrimitives) {
    // The first text fails in ParseReply, the second parses but fails in DecodeProfileFrame.
    // Either way frame_ stays null and UpdateUI emits the clearing only.
    for (const std::string& text : {std::string("{not json"), std::string(R"({"src_profiles": 3})")}) {
        SCOPED_TRACE(text);
        scope_.models.trace->Clear();
        Publish(text);
        const std::vector<std::string> shown = ShownWithoutLog();
        EXPECT_EQ(shown, std::vector<std::string>{"ClearToolPrimitives"});
    }
    EXPECT_TRUE(frames_.empty());
}

// An image message as the sensor writes it.
struct ImageFields {
    std::string device = "dev-1";
    // The last three are bytes per pixel, width and height: 1 * 4 * 2 = 8 has to equal byte_count,
    // so a case that changes one side alone breaks the message. They are 64 bits wide here so that
    // a case can write a number too large for the decoder.
    std::uint64_t values[6] = {7, 8, 9, 1, 4, 2};
    std::size_t byte_count = 8;
    bool bytes_as_bin = true;
    // Each inner list is one light point, with whatever length and element types a case needs.
    std::vector<std::vector<msgpack::object>> points{};
    bool points_as_map = false;
};

// Writes the fields one after another without an enclosing array, in the order the decoder
// expects: guid, run time guid, name, description, device, six numbers, image bytes, light points.
// The order is the format, so it must change together with the decoder.
std::string Pack(const ImageFields& fields) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    for (const char* text :
         {"D325A6E1-F326-47E9-8228-F69C13A546D9", "rt", "CaptureOriginCmdRequest", "desc"}) {
        packer.pack(std::string(text));
    }
    packer.pack(fields.device);
    for (std::uint64_t value : fields.values) {
        packer.pack(value);
    }
    std::string bytes(fields.byte_count, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Byte i holds its own index, which lets a test check positions as well as the size.
        bytes[i] = static_cast<char>(i);
    }
    if (fields.bytes_as_bin) {
        // This call writes just the header with the length; the body that follows must have the
        // same length.
        packer.pack_bin(static_cast<std::uint32_t>(bytes.size()));
        packer.pack_bin_body(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    } else {
        packer.pack(bytes);
    }
    if (fields.points_as_map) {
        packer.pack_map(0);
    } else {
        packer.pack_array(static_cast<std::uint32_t>(fields.points.size()));
        for (const auto& point : fields.points) {
            packer.pack_array(static_cast<std::uint32_t>(point.size()));
            for (const msgpack::object& element : point) {
                packer.pack(element);
            }
        }
    }
    // The size is passed on because packed data contains zero bytes, at which a plain C string
    // would end.
    return std::string(buffer.data(), buffer.size());
}

TEST(ImageDecoding, ReadsTheWholeLayout) {
    ImageFields fields;
    // A point may be shorter or longer than four elements: missing ones read as 0, and a fifth is
    // ignored, even 999, which would be out of range as a byte value. Whole numbers are accepted
    // as coordinates, so 4 becomes 4.0.
    fields.points = {{msgpack::object(12.5), msgpack::object(3.25), msgpack::object(200), msgpack::object(7)},
                     {msgpack::object(4)},
                     {msgpack::object(-1.5), msgpack::object(2), msgpack::object(1), msgpack::object(2),
                      msgpack::object(999)}};
    const std::string bytes = Pack(fields);
    ImageMessage message;
    std::string problem;
    ASSERT_TRUE(DecodeImageMessage(bytes.data(), bytes.size(), message, problem)) << problem;
    EXPECT_EQ(message.guid, "D325A6E1-F326-47E9-8228-F69C13A546D9");
    EXPECT_EQ(message.run_time_guid, "rt");
    EXPECT_EQ(message.device_id, "dev-1");
    EXPECT_EQ(std::vector<std::uint32_t>(std::begin(message.values), std::end(message.values)),
              (std::vector<std::uint32_t>{7, 8, 9, 1, 4, 2}));
    ASSERT_EQ(message.image_bytes->size(), 8u);
    EXPECT_EQ((*message.image_bytes)[7], 7);
    ASSERT_EQ(message.light_points.size(), 3u);
    EXPECT_EQ(message.light_points[0].x, 12.5f);
    EXPECT_EQ(message.light_points[0].y, 3.25f);
    EXPECT_EQ(message.light_points[0].value_a, 200);
    EXPECT_EQ(message.light_points[0].value_b, 7);
    EXPECT_EQ(message.light_points[1].x, 4.0f);
    EXPECT_EQ(message.light_points[1].y, 0.0f);
    EXPECT_EQ(message.light_points[1].value_a, 0);
    EXPECT_EQ(message.light_points[2].x, -1.5f);
    EXPECT_EQ(message.light_points[2].value_b, 2);
}

TEST(ImageDecoding, BrokenLayoutsAndBoundsAreDropped) {
    struct BadCase {
        const char* name;
        std::function<void(ImageFields&)> change;
    };
    // Each row starts from the default message, which decodes, and breaks one rule.
    const std::vector<BadCase> cases{
        {"fewer bytes than the image", [](ImageFields& f) { f.byte_count = 7; }},
        {"more bytes than the image", [](ImageFields& f) { f.byte_count = 9; }},
        {"no bytes per pixel", [](ImageFields& f) { f.values[3] = 0; }},
        {"five bytes per pixel", [](ImageFields& f) { f.values[3] = 5; }},
        {"width above 16384",
         [](ImageFields& f) {
             // The other side and the byte count are set to 0, so the sizes still agree (1 * 16385
             // * 0 = 0) and only the limit on the width can refuse the message. The height row
             // below does the same the other way round.
             f.values[4] = 16385;
             f.values[5] = 0;
             f.byte_count = 0;
         }},
        {"height above 16384",
         [](ImageFields& f) {
             f.values[4] = 0;
             f.values[5] = 16385;
             f.byte_count = 0;
         }},
        {"value above 32 bits", [](ImageFields& f) { f.values[0] = 1ull << 32; }},
        {"byte value of 256",
         [](ImageFields& f) {
             // 256 is the first number above what a byte holds; the next row takes -1, the first
             // below it.
             f.points = {{msgpack::object(1), msgpack::object(1), msgpack::object(256)}};
         }},
        {"negative byte value",
         [](ImageFields& f) {
             f.points = {{msgpack::object(1), msgpack::object(1), msgpack::object(1), msgpack::object(-1)}};
         }},
        {"light point of another type", [](ImageFields& f) { f.points = {{msgpack::object(true)}}; }},
        {"light points not an array", [](ImageFields& f) { f.points_as_map = true; }},
        {"more than 65536 light points",
         [](ImageFields& f) { f.points.assign(kMaxLightPoints + 1, {msgpack::object(1)}); }},
    };
    for (const BadCase& row : cases) {
        SCOPED_TRACE(row.name);
        ImageFields fields;
        row.change(fields);
        const std::string bytes = Pack(fields);
        ImageMessage message;
        std::string problem;
        EXPECT_FALSE(DecodeImageMessage(bytes.data(), bytes.size(), message, problem));
        EXPECT_FALSE(problem.empty());
        // A refused message hands out no image bytes, not even when the fault lies in the light
        // points that follow them.
        EXPECT_FALSE(message.image_bytes);
    }
    ImageFields fields;
    // Exactly kMaxLightPoints points are accepted, so the limit is inclusive. One element per
    // point keeps the message small.
    fields.points.assign(kMaxLightPoints, {msgpack::object(1)});
    const std::string full = Pack(fields);
    ImageMessage message;
    std::string problem;
    EXPECT_TRUE(DecodeImageMessage(full.data(), full.size(), message, problem)) << problem;
    EXPECT_EQ(message.light_points.size(), kMaxLightPoints);
    // Every cut of a good message fails cleanly.
    for (std::size_t cut = 0; cut < 200; ++cut) {
        // The full message is far longer than 200 bytes, so each cut is a real truncation. The
        // cuts run from empty input through the texts, the numbers and the image bytes into the
        // first light points.
        ImageMessage part;
        EXPECT_FALSE(DecodeImageMessage(full.data(), cut, part, problem)) << cut;
    }
}

class ImagePublication : public ::testing::Test {
protected:
    void SetUp() override {
        auto& hub = ui::UISignalsAndSlots::Instance();
        connection_ = QObject::connect(
            &hub, &ui::UISignalsAndSlots::UpdateScanImage, &hub,
            [this](const ImageBufferObject& image) { images_.push_back(image); }, Qt::DirectConnection);
    }
    void TearDown() override { QObject::disconnect(connection_); }

    // The default kind is the step RunLogic requires before it decodes an image. The command is
    // built with the second guid while Pack writes the first, so the two need not agree for an
    // image to show.
    void Publish(const std::string& bytes, CommandState kind = NET_SUB_PACK) {
        CaptureOriginCmdRequest command(CaptureOriginCmdRequest::kSecondGuid);
        testing::DeliverPublication(command, bytes, kind);
    }

    testing::CommandFamilyScope scope_;
    QMetaObject::Connection connection_;
    std::vector<ImageBufferObject> images_;
};

TEST_F(ImagePublication, OnlyTheActiveDevicesImagesShow) {
    scope_.models.scan_active_device_id = "dev-1";
    ImageFields fields;
    Publish(Pack(fields));
    // Needed before images_[0] is read; the count must still be one at the end.
    ASSERT_EQ(images_.size(), 1u);
    EXPECT_EQ(images_[0].width, 4u);
    EXPECT_EQ(images_[0].height, 2u);
    EXPECT_EQ(images_[0].bytes_per_pixel, 1u);
    EXPECT_EQ(images_[0].value_1, 7u);
    EXPECT_EQ(images_[0].value_3, 9u);
    EXPECT_EQ(images_[0].image_bytes->size(), 8u);
    EXPECT_TRUE(images_[0].light_points.empty());
    // Copies share the bytes.
    ImageBufferObject copy(images_[0]);
    EXPECT_EQ(copy.image_bytes.get(), images_[0].image_bytes.get());

    // Near misses of dev-1: another number, a trailing blank and a missing last character. Ids
    // must match exactly, so trimming or comparing prefixes would let an image through.
    for (const std::string& device : {std::string("dev-2"), std::string("dev-1 "), std::string("dev-")}) {
        fields.device = device;
        Publish(Pack(fields));
    }
    // Back to the active device, so the id no longer holds the image back: 3 bytes where 8 are
    // needed, and then an empty message, fail in decoding.
    fields.device = "dev-1";
    fields.byte_count = 3;
    Publish(Pack(fields));
    Publish(std::string());
    EXPECT_EQ(images_.size(), 1u);
}

TEST_F(ImagePublication, NothingShowsWithoutTheScanModels) {
    // Without scan models UpdateUI has to stop at its pointer test, before it asks for the active
    // device.
    CommandModels::SetScanModels(nullptr);
    ImageFields fields;
    fields.device = "";
    Publish(Pack(fields));
    EXPECT_TRUE(images_.empty());
}

}  // namespace
}  // namespace Quorvane::command
