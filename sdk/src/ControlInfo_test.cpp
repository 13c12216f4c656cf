#include "ControlInfo.h"

#include "SdkNotifyClient.h"
#include "SdkTestMessages.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 15]);
    }
    return text;
}

const std::string kHead = std::string("\xa7", 1) + "2.6.0.1" + "\xd9\x24";

TEST(ControlMessageTest, PlayStateStartIsTheFortySevenByteBody) {
    PlayStateControl control;
    control.play = true;
    const std::string body = EncodeControlMessage(control);
    EXPECT_EQ(body, kHead + "8D28F952-B56D-41D1-8940-EAFB8973E2A4" + "\xc3");
    EXPECT_EQ(body.size(), 47u);
}

TEST(ControlMessageTest, ArgumentsTakeTheirShortestForms) {
    ScanRoiControl roi;
    CameraExposeControl exposure;
    exposure.exposure = 500;
    ScanModeControl mode;
    mode.mode = -40;
    ScanFPSControl fps;
    fps.fps = 99.5f;
    SwitchJobControl job;
    job.job_index = 70000;
    const auto tail = [](const IControlInfoBase& control) {
        return Hex(EncodeControlMessage(control).substr(46));
    };
    EXPECT_EQ(tail(roi), "0094cb0000000000000000cb0000000000000000cb0000000000000000cb0000000000000000");
    EXPECT_EQ(tail(exposure), "cd01f4");
    EXPECT_EQ(tail(mode), "d0d8");
    EXPECT_EQ(tail(fps), "ca42c70000");
    EXPECT_EQ(tail(job), "ce00011170");
    EXPECT_EQ(EncodeControlMessage(SoftTriggerControl()).size(), 46u);
    EXPECT_EQ(EncodeControlMessage(RebootSensorControl()).size(), 46u);
}

TEST(NotifyResultTest, ResultsOfThisVersionAreRead) {
    const auto success =
        DecodeControlResult(test::NotifyBody("8D28F952-B56D-41D1-8940-EAFB8973E2A4", 0), "2.6.0.1");
    ASSERT_TRUE(success);
    EXPECT_EQ(success->control_guid, "8D28F952-B56D-41D1-8940-EAFB8973E2A4");
    EXPECT_EQ(success->result_code, 0);
    const auto largest = DecodeControlResult(test::NotifyBody("any", 65535), "2.6.0.1");
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->result_code, 65535);

    EXPECT_FALSE(DecodeControlResult(test::NotifyBody("any", 65536), "2.6.0.1"));
    EXPECT_FALSE(DecodeControlResult(test::NotifyBody("any", 0, "2.6.0.2"), "2.6.0.1"));
    EXPECT_FALSE(DecodeControlResult(test::NotifyBody("any", 0).substr(0, 10), "2.6.0.1"));
    EXPECT_FALSE(DecodeControlResult("", "2.6.0.1"));
}

}  // namespace
}  // namespace velnor
