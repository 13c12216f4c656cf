// The record's wire form: the exact bytes a head sends, the round trip with
// counters above 32 bits, and the replies that are no whole record.

#include "Quorvane/system/SensorSystemInfoPack.h"
#include "Quorvane/accelerator/RpcArgs.h"
#include "Quorvane/system/SensorSystemInfoTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace Quorvane;
using Quorvane::testing::RecordFields;

std::string PackRecord(const SensorSystemInfo& info) {
    msgpack::sbuffer buffer;
    msgpack::pack(buffer, info);
    return std::string(buffer.data(), buffer.size());
}

std::string Hex(const std::string& bytes) {
    static const char* const kDigits = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

SensorSystemInfo Unpack(const std::string& bytes) {
    const msgpack::object_handle handle = rpc::UnpackBounded(bytes.data(), bytes.size());
    SensorSystemInfo info;
    rpc::ArgConverter<SensorSystemInfo>::Convert(handle.get(), info);
    return info;
}

TEST(SensorSystemInfoPack, GoldenBytesFloatsAs32BitAndCountersInTheirShortestForm) {
    SensorSystemInfo info;
    info.cpuUsage = 0.5f;
    info.upTime = 300;
    info.storageUsed = 768.0f;
    info.errorsOutTotal = 4294967301u;  // 2^32 + 5
    info.dropsOutTotal = 7;
    info.errorsInTotal = 200;
    const std::string zero = "ca00000000";
    const std::string expected =
        "dc0011"      // array of 17
        "ca3f000000"  // cpuUsage 0.5
        + zero +      // memoryUtilization
        "cd012c"      // upTime 300
        "ca44400000"  // storageUsed 768
        + zero + zero + zero + zero + zero +
        "cf0000000100000005"  // errorsOutTotal
        "07"                  // dropsOutTotal
        + zero + zero + zero + zero +
        "ccc8"  // errorsInTotal 200
        "00";   // dropsInTotal
    EXPECT_EQ(Hex(PackRecord(info)), expected);
}

TEST(SensorSystemInfoPack, EveryFieldSurvivesTheRoundTrip) {
    SensorSystemInfo info;
    info.cpuUsage = 0.3f;
    info.memoryUtilization = 0.75f;
    info.upTime = std::numeric_limits<std::uint64_t>::max();
    info.storageUsed = 768.0f;
    info.storageTotal = 1024.0f;
    info.dataOutPerSecond = 1000.0f;
    info.dataOutAverage = 1500.5f;
    info.dataOutMax = 2000.0f;
    info.dataOutTotal = 6000000000.0f;
    info.errorsOutTotal = 5000000000u;
    info.dropsOutTotal = 65536;
    info.dataInPerSecond = 12.0f;
    info.dataInAverage = 13.0f;
    info.dataInMax = 14.0f;
    info.dataInTotal = 15.0f;
    info.errorsInTotal = 4294967296u;
    info.dropsInTotal = 1;
    EXPECT_EQ(RecordFields(Unpack(PackRecord(info))), RecordFields(info));

    // As the head's reply body, read the way the client reads a result.
    const rpc::DecodedReply reply = rpc::DecodeReply(rpc::PackSuccess(info));
    ASSERT_EQ(reply.code, 0);
    ASSERT_TRUE(reply.value.has_value());
    SensorSystemInfo read;
    rpc::ArgConverter<SensorSystemInfo>::Convert(*reply.value, read);
    EXPECT_EQ(RecordFields(read), RecordFields(info));
}

// Builds a 17-element array with one element replaced by the given bytes.
std::string RecordWith(std::size_t index, const std::string& element) {
    std::string body("\xdc\x00\x11", 3);
    for (std::size_t i = 0; i < kSensorSystemInfoFields; ++i) {
        body += i == index ? element : std::string(1, '\x00');
    }
    return body;
}

TEST(SensorSystemInfoPack, OnlyAWholeRecordConverts) {
    const std::string integers17 = RecordWith(99, "");
    ASSERT_EQ(RecordFields(Unpack(integers17)), RecordFields(SensorSystemInfo()))
        << "integer figures are numbers too";
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases{
        {"16 elements", std::string("\xdc\x00\x10", 3) + std::string(16, '\x00')},
        {"18 elements", std::string("\xdc\x00\x12", 3) + std::string(18, '\x00')},
        {"not an array", std::string("\x80", 1)},
        {"a text as a figure", RecordWith(0, "\xa1x")},
        {"a negative counter", RecordWith(2, "\xff")},
        {"a float as a counter", RecordWith(9, std::string("\xca\x3f\x80\x00\x00", 5))},
        {"a NaN figure", RecordWith(1, std::string("\xca\x7f\xc0\x00\x00", 5))},
        {"an infinite figure", RecordWith(5, std::string("\xcb\x7f\xf0\x00\x00\x00\x00\x00\x00", 9))},
        {"a nil counter", RecordWith(16, "\xc0")},
    };
    for (const Case& c : cases) {
        const msgpack::object_handle handle = rpc::UnpackBounded(c.bytes.data(), c.bytes.size());
        SensorSystemInfo kept;
        kept.upTime = 42;
        EXPECT_THROW(rpc::ArgConverter<SensorSystemInfo>::Convert(handle.get(), kept), rpc::ArgsMismatch)
            << c.what;
        EXPECT_EQ(kept.upTime, 42u) << c.what << ": nothing of a refused record is kept";
    }
}

}  // namespace
