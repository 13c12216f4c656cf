/*
 * Exercises the exported C functions as a customer would: through return codes, output pointers
 * and ids, against fake sensors on local ports or with no sensor at all. Compile-time checks tie
 * the C enums and time-out types to the C++ ones, and the header is preprocessed for Windows to
 * see its import and export marks. The last tests run separate C and Java programs and judge them
 * by their exit status. The single slot and the registry live as long as the process, so the
 * fixture empties both after each of its tests; the id checks depend on that.
 */
#include "velnor_sdk.h"

#include "SdkTestServers.h"

#include "FrameDecoding.h"
#include "SdkSoftControlAndDataReciveClient.h"
#include "velnor_sdk_generated.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <type_traits>

namespace {

using namespace std::chrono_literals;

using velnor::test::kControlPort;
using velnor::test::kDataPort;
using velnor::test::kNotifyPort;

class VelnorSdkCTest : public ::testing::Test {
protected:
    // Both codes are ignored on purpose: releasing the single sensor returns VELNOR_SDK_FAILURE in
    // the many tests that never set one up. Without the clearing, clients would carry over and the
    // next test's first id would not be 1.
    void TearDown() override {
        clear_clients();
        un_init_soft_control_and_data_rec_client();
    }
    // Registers a client on the test ports. No sensor has to be listening for this to succeed, so
    // tests that need only an id start none.
    int Add() { return add_client("127.0.0.1", 0, kControlPort, kDataPort, kNotifyPort); }
};

TEST_F(VelnorSdkCTest, VersionTextAndItsBuffer) {
    std::size_t length = 0;
    // The size query: 7 characters of version text and the terminating zero make 8.
    EXPECT_EQ(get_version(nullptr, &length), VELNOR_SDK_SUCCESS);
    EXPECT_EQ(length, 8u);
    char text[16] = {};
    // One less than needed. The call has to refuse and leave the length at 7, which the check
    // after it confirms.
    length = 7;
    EXPECT_EQ(get_version(text, &length), VELNOR_SDK_BUFFER_TOO_SHORT);
    EXPECT_EQ(length, 7u);
    // A buffer larger than needed is accepted, and the length comes back as the 8 bytes written,
    // not the 16 available.
    length = sizeof(text);
    EXPECT_EQ(get_version(text, &length), VELNOR_SDK_SUCCESS);
    EXPECT_STREQ(text, "2.6.0.1");
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(get_version(text, nullptr), VELNOR_SDK_NULL_POINTER);
}

TEST_F(VelnorSdkCTest, InvalidValueMarkers) {
    bool invalid = false;
    // Each marker is tried together with a close neighbour, so a comparison that is too loose
    // would show.
    is_invalid_uint16_t_value_in_point_cloud(32000, &invalid);
    EXPECT_TRUE(invalid);
    is_invalid_uint16_t_value_in_point_cloud(31999, &invalid);
    EXPECT_FALSE(invalid);
    is_invalid_double_value_in_point_cloud(1e9, &invalid);
    EXPECT_TRUE(invalid);
    is_invalid_double_value_in_point_cloud(1e9 + 1, &invalid);
    EXPECT_FALSE(invalid);
    // A profile value just below 1e9 has to count as a real measurement.
    is_invalid_value_in_profile(999999999.0, &invalid);
    EXPECT_FALSE(invalid);
    // The output pointer is optional for these functions, so null still gives success.
    EXPECT_EQ(is_invalid_double_value_in_point_cloud(1e9, nullptr), VELNOR_SDK_SUCCESS);
    EXPECT_EQ(is_invalid_uint16_t_value_in_point_cloud(32000, nullptr), VELNOR_SDK_SUCCESS);
}

// A new id is one past the largest registered one: a removed id comes back
// only when it was the largest.
TEST_F(VelnorSdkCTest, ClientIdsFollowTheLargestRegisteredId) {
    EXPECT_EQ(Add(), 1);
    EXPECT_EQ(Add(), 2);
    EXPECT_EQ(Add(), 3);
    // Removing 2 leaves 1 and 3. The id is unknown from then on, both to a second removal and to a
    // command.
    EXPECT_EQ(remove_client(2), VELNOR_SDK_SUCCESS);
    EXPECT_EQ(remove_client(2), VELNOR_SDK_UNKNOWN_CLIENT);
    EXPECT_EQ(start_scan_by_id(2), VELNOR_SDK_UNKNOWN_CLIENT);
    // The largest id present is 3, so the next is 4 and the gap at 2 stays.
    EXPECT_EQ(Add(), 4);
    EXPECT_EQ(clear_clients(), VELNOR_SDK_SUCCESS);

    EXPECT_EQ(Add(), 1);
    EXPECT_EQ(Add(), 2);
    EXPECT_EQ(Add(), 3);
    // This time the largest goes. Ids 1 and 2 remain, so 3 is handed out again.
    EXPECT_EQ(remove_client(3), VELNOR_SDK_SUCCESS);
    EXPECT_EQ(Add(), 3);
    EXPECT_EQ(clear_clients(), VELNOR_SDK_SUCCESS);
    // An empty registry starts over at 1.
    EXPECT_EQ(Add(), 1);
    // A null address is refused with -1 before the ports are looked at.
    EXPECT_EQ(add_client(nullptr, 0, 1, 2, 3), -1);
}

TEST_F(VelnorSdkCTest, MalformedAddressesAreRefusedWithTheirCode) {
    // The address is a std::string, so that cases of 64 and 100000 characters can be built in
    // place.
    struct Case {
        std::string address;
        bool usable;
    };
    const Case cases[] = {
        {"127.0.0.1", true},
        {"localhost", true},
        {"999.1.1.1", false},
        {"999.1.1.1:x", false},
        {"127.0.0.1:10061", false},
        {"1.2.3", false},
        {"", false},
        {"-sensor", false},
        {"a..b", false},
        {"tcp://127.0.0.1", false},
        {"host name", false},
        {std::string(64, 'a') + ".b", false},
        {std::string(100000, 'a'), false},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters so that a failure in the longest case does not print 100000
        // letters.
        SCOPED_TRACE(c.address.substr(0, 40));
        const int id = add_client(c.address.c_str(), 0, kControlPort, kDataPort, kNotifyPort);
        if (c.usable) {
            EXPECT_GT(id, 0);
            // Removing the client at once frees the ports' client and its id before the next case.
            EXPECT_EQ(remove_client(id), VELNOR_SDK_SUCCESS);
        } else {
            // Both ways of setting up a sensor have to give the same code. The refused init leaves
            // the single slot empty, so it does not affect later cases.
            EXPECT_EQ(id, VELNOR_SDK_INVALID_ADDRESS);
            EXPECT_EQ(init_soft_control_and_data_rec_client(c.address.c_str(), 0),
                      VELNOR_SDK_INVALID_ADDRESS);
        }
    }
}

// The C enums carry the numbers the library's own types use.
template <class C, class Cpp>
constexpr bool SameNumber(C c, Cpp cpp) {
    // The two sides are unrelated enum types that cannot be compared directly, so both are
    // converted to int.
    return static_cast<int>(c) == static_cast<int>(cpp);
}
// The C functions cast the caller's number straight to the library's enum. If the two lists
// drifted apart, a caller would wait for the result of a different command; these checks stop the
// build instead.
static_assert(SameNumber(VELNOR_CMD_PLAY_STATE, velnor::SdkSoftControlAndDataReciveClient::PlayState));
static_assert(SameNumber(VELNOR_CMD_FRAME_PERIOD, velnor::SdkSoftControlAndDataReciveClient::FramePeriod));
static_assert(SameNumber(VELNOR_CMD_SOFT_TRIGGER, velnor::SdkSoftControlAndDataReciveClient::SoftTrigger));
static_assert(SameNumber(VELNOR_CMD_SWITCH_JOB, velnor::SdkSoftControlAndDataReciveClient::SwitchJob));
static_assert(SameNumber(VELNOR_CMD_CAMERA_EXPOSURE,
                         velnor::SdkSoftControlAndDataReciveClient::CameraExpose));
static_assert(SameNumber(VELNOR_CMD_LASER_STATE, velnor::SdkSoftControlAndDataReciveClient::LaserState));
static_assert(SameNumber(VELNOR_CMD_IO_LEVEL_SIGNAL,
                         velnor::SdkSoftControlAndDataReciveClient::IOLevelSignal));
static_assert(SameNumber(VELNOR_CMD_POINT_CLOUD_LENGTH,
                         velnor::SdkSoftControlAndDataReciveClient::PointCloudLength));
static_assert(SameNumber(VELNOR_CMD_EXT_TRIGGER, velnor::SdkSoftControlAndDataReciveClient::ExtTrigger));
static_assert(SameNumber(VELNOR_CMD_SCAN_MODE, velnor::SdkSoftControlAndDataReciveClient::ScanMode));
static_assert(SameNumber(VELNOR_CMD_SCAN_FPS, velnor::SdkSoftControlAndDataReciveClient::ScanFPS));
static_assert(SameNumber(VELNOR_CMD_TRIGGER_SOURCE,
                         velnor::SdkSoftControlAndDataReciveClient::TriggerSource));
static_assert(SameNumber(VELNOR_CMD_SCAN_ROI, velnor::SdkSoftControlAndDataReciveClient::ScanRoi));
// The point cloud option is cast the same way when a facade is created, so its numbers are held
// equal too.
static_assert(SameNumber(VELNOR_POINT_CLOUD_AS_SENT, velnor::EPointCloudConfigOpt::None));
static_assert(SameNumber(VELNOR_POINT_CLOUD_CONVERT_TO_PHYSICAL,
                         velnor::EPointCloudConfigOpt::ConvertToPhysical));
static_assert(SameNumber(VELNOR_POINT_CLOUD_BUILD_MESH, velnor::EPointCloudConfigOpt::BuildMesh));
static_assert(SameNumber(VELNOR_POINT_CLOUD_BUILD_GRID_POINTS,
                         velnor::EPointCloudConfigOpt::BuildGridPoints));

// The time-outs have the declared widths a binding written from them passes.
static_assert(std::is_same_v<decltype(&try_get_profile_data), int (*)(int, void**, size_t*)>);
// The tool-block functions take an unsigned 32-bit time-out and the others a signed int. A binding
// in another language repeats these types by hand, so a change would go unnoticed there.
static_assert(std::is_same_v<decltype(&try_get_tools_block_data), int (*)(uint32_t, void**, size_t*)>);
static_assert(std::is_same_v<decltype(&try_get_image_data_by_id), int (*)(int, int, void**, size_t*)>);
static_assert(
    std::is_same_v<decltype(&try_get_tools_block_data_by_id), int (*)(int, uint32_t, void**, size_t*)>);

// Preprocessed for a Windows target, the header imports the functions into a
// customer's program and exports them from the library's own build.
TEST(VelnorSdkHeader, ExportsUnderWindowsWhereTheLibraryIsBuiltAndImportsElsewhere) {
#ifndef VELNOR_CLANG
    // GTEST_SKIP returns from the test. The part below needs the compiler's path from the build
    // and is left out where it is not defined.
    GTEST_SKIP() << "needs clang to preprocess for a Windows target";
#else
    // Pairs the extra compiler options with the declaration that the preprocessed header must then
    // contain.
    struct Case {
        const char* defines;
        const char* expected;
    };
    const Case cases[] = {{"", "__declspec(dllimport) int add_client("},
                          {"-DVELNOR_SDK_BUILDING", "__declspec(dllexport) int add_client("}};
    for (const Case& c : cases) {
        // Clang only preprocesses here (-E) and leaves out line markers (-P), so the declaration
        // can be searched for as plain text. Freestanding mode avoids the need for Windows system
        // headers, and 2>&1 brings error messages into the captured text.
        const std::string command =
            std::string(VELNOR_CLANG) +
            " -target x86_64-pc-windows-msvc -ffreestanding -fms-extensions -E -P -x c " + c.defines + " -I" +
            VELNOR_HEADER_DIR + " " + VELNOR_HEADER_DIR + "/velnor_sdk.h 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string text;
        char chunk[4096];
        // Reads until the end of the output before closing the pipe; clang could otherwise block
        // on a full pipe or be cut off while writing.
        while (const std::size_t got = std::fread(chunk, 1, sizeof(chunk), pipe))
            text.append(chunk, got);
        // Zero means that clang ended normally without errors; otherwise the captured text shows
        // its messages.
        EXPECT_EQ(::pclose(pipe), 0) << text;
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.defines << "\n" << text;
    }
#endif
}

TEST_F(VelnorSdkCTest, ArgumentChecksAndUnknownIds) {
    // Starts as true, so that the false expected below can come only from the call.
    bool flag = true;
    std::size_t bits = 5;
    // Waiting on an unknown id is a success with false, while the state query below reports the
    // unknown client.
    EXPECT_EQ(wait_connected(9, 0, &flag), VELNOR_SDK_SUCCESS);
    EXPECT_FALSE(flag);
    EXPECT_EQ(wait_connected(9, 0, nullptr), VELNOR_SDK_NULL_POINTER);
    EXPECT_EQ(get_connect_state_by_id(9, &flag, &bits), VELNOR_SDK_UNKNOWN_CLIENT);
    EXPECT_EQ(get_connect_state_by_id(9, nullptr, &bits), VELNOR_SDK_NULL_POINTER);
    EXPECT_EQ(try_get_cmd_vek_notify_state_by_id(9, 0, nullptr, 0), VELNOR_SDK_FAILURE);
    EXPECT_EQ(start_scan_by_id(9), VELNOR_SDK_UNKNOWN_CLIENT);
    // A made-up non-null value that is never dereferenced; it stands for whatever a caller's
    // variable held before the call.
    void* buffer = reinterpret_cast<void*>(1);
    std::size_t length = 1;
    EXPECT_EQ(try_get_profile_data_by_id(9, 0, &buffer, &length), VELNOR_SDK_UNKNOWN_CLIENT);
    EXPECT_EQ(try_get_profile_data_by_id(9, 0, nullptr, &length), VELNOR_SDK_NULL_POINTER);

    const int id = Add();
    // A registered client with no frames and a zero time-out: success, with null and 0 to say that
    // there is no data.
    EXPECT_EQ(try_get_profile_data_by_id(id, 0, &buffer, &length), VELNOR_SDK_SUCCESS);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(length, 0u);
    // The facade refuses both a level of 2 and a negative rate, and each refusal arrives as the
    // general failure code.
    EXPECT_EQ(trigger_io_level_signal_by_id(id, 2), VELNOR_SDK_FAILURE);
    EXPECT_EQ(set_scan_fps_by_id(id, -5.0f), VELNOR_SDK_FAILURE);
    // Set back to true, so the check shows that a missing command result is written as false
    // although the call itself succeeds.
    flag = true;
    EXPECT_EQ(try_get_cmd_vek_notify_state_by_id(id, 0, &flag, 0), VELNOR_SDK_SUCCESS);
    EXPECT_FALSE(flag);
    EXPECT_EQ(free_data_memory(nullptr), VELNOR_SDK_SUCCESS);
}

TEST_F(VelnorSdkCTest, SingleClientLifeCycle) {
    bool connected = false;
    // With the slot empty, commands, the connection wait and the release all return the general
    // failure code; this family has no code for an unknown client.
    EXPECT_EQ(start_scan(), VELNOR_SDK_FAILURE);
    EXPECT_EQ(wait_client_connect_server(0, &connected), VELNOR_SDK_FAILURE);
    EXPECT_EQ(un_init_soft_control_and_data_rec_client(), VELNOR_SDK_FAILURE);
    EXPECT_EQ(init_soft_control_and_data_rec_client(nullptr, 0), VELNOR_SDK_NULL_POINTER);
    EXPECT_EQ(init_soft_control_and_data_rec_client("127.0.0.1", 0), VELNOR_SDK_SUCCESS);
    // The slot is occupied, so a second init is refused even with the same address, and the first
    // sensor stays in use.
    EXPECT_EQ(init_soft_control_and_data_rec_client("127.0.0.1", 0), VELNOR_SDK_FAILURE);
    // Accepted although no sensor is running: the code stands for the command being taken, not
    // carried out.
    EXPECT_EQ(start_scan(), VELNOR_SDK_SUCCESS);
    EXPECT_EQ(try_get_cmd_vek_notify_state(0, nullptr, 0), VELNOR_SDK_FAILURE);
    EXPECT_EQ(un_init_soft_control_and_data_rec_client(), VELNOR_SDK_SUCCESS);
    EXPECT_EQ(start_scan(), VELNOR_SDK_FAILURE);
    // After a release the slot can be filled again. This sensor is left for TearDown to release.
    EXPECT_EQ(init_soft_control_and_data_rec_client("127.0.0.1", 0), VELNOR_SDK_SUCCESS);
}

TEST_F(VelnorSdkCTest, ConnectionWaitLeavesTheRegistryFreeAndRemovalWakesWaiters) {
    const int waited = Add();
    const int other = Add();
    // No sensor is running, so this wait lasts its full 3 seconds and serves as the long call
    // during which the registry has to stay usable.
    auto wait = std::async(std::launch::async, [waited] {
        bool connected = true;
        wait_connected(waited, 3, &connected);
        return connected;
    });
    void* buffer = nullptr;
    std::size_t length = 0;
    // The time-out of -1 sets no limit this test could wait out, so removing the client is what
    // ends the call. The outputs are captured by reference and read only after take.get(), when
    // the other thread has finished with them.
    auto take = std::async(std::launch::async, [other, &buffer, &length] {
        return try_get_profile_data_by_id(other, -1, &buffer, &length);
    });
    // Gives both threads time to enter their waits before the client is removed.
    std::this_thread::sleep_for(100ms);
    // Removing a client while another call waits on it ends that wait.
    EXPECT_EQ(remove_client(other), VELNOR_SDK_SUCCESS);
    // The generous limit separates a slow machine from a wait that was not woken.
    ASSERT_EQ(take.wait_for(20s), std::future_status::ready);
    // A wait ended by removal counts as one that found no frames: success with a null buffer.
    EXPECT_EQ(take.get(), VELNOR_SDK_SUCCESS);
    EXPECT_EQ(buffer, nullptr);
    // The registry answered while the connection wait was still under way.
    EXPECT_EQ(wait.wait_for(0s), std::future_status::timeout);
    // Blocks until the 3 seconds are over; with no sensor the answer is false.
    EXPECT_FALSE(wait.get());
}

TEST_F(VelnorSdkCTest, ProfilesComeAsVerifiedBuffersAndTheToolBlockFunctionGivesThemWithoutIntensity) {
    // Declared before the client is added, so the ports are already served when it starts to
    // connect.
    velnor::test::FakeSensor sensor(kControlPort, kDataPort, kNotifyPort);
    const int id = Add();
    ASSERT_TRUE(sensor.heartbeat.WaitForClients(1));
    void* buffer = nullptr;
    std::size_t length = 0;
    // One deadline covers both loops below, so the whole exchange has 20 seconds.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // Publishes anew in each round instead of relying on a single message, which could be sent
    // before the client is ready to receive. A round without frames returns success with a null
    // buffer and the loop goes on.
    while (buffer == nullptr && std::chrono::steady_clock::now() < deadline) {
        sensor.Publish(velnor::test::ProfileMessage(4, {7, 8}));
        ASSERT_EQ(try_get_profile_data_by_id(id, 50'000, &buffer, &length), VELNOR_SDK_SUCCESS);
    }
    ASSERT_NE(buffer, nullptr);
    // The verifier checks that the offsets stay within the buffer before anything is read through
    // them; the null argument means that no file identifier is expected.
    flatbuffers::Verifier verifier(static_cast<const std::uint8_t*>(buffer), length);
    ASSERT_TRUE(verifier.VerifyBuffer<velnor::fb::ProfileFrameList>(nullptr));
    const auto* list = flatbuffers::GetRoot<velnor::fb::ProfileFrameList>(buffer);
    // At least one rather than exactly one, because frames from several rounds can arrive in the
    // same buffer.
    ASSERT_GE(list->frames()->size(), 1u);
    const auto* frame = list->frames()->Get(0);
    EXPECT_EQ(frame->frame_number(), 4u);
    EXPECT_EQ(frame->encoder(), -5);
    ASSERT_EQ(frame->top_profiles()->size(), 1u);
    const auto* line = frame->top_profiles()->Get(0);
    EXPECT_TRUE(line->uniform_x());
    ASSERT_EQ(line->points()->size(), 2u);
    EXPECT_DOUBLE_EQ(line->points()->Get(1)->x(), -9.95);
    // Intensity is present here; the same check on the tool-block buffer below expects it to be
    // missing.
    EXPECT_NE(line->intensity(), nullptr);
    // The pointer is reused below, so this buffer has to be released first.
    free_data_memory(buffer);

    // The tool-block function takes from the profile queue: the same frames,
    // their lines without intensity.
    buffer = nullptr;
    // Frames numbered 4 from the first loop may still be in the queue. The checks below therefore
    // leave the frame number alone and look at the points, which both messages share.
    while (buffer == nullptr && std::chrono::steady_clock::now() < deadline) {
        sensor.Publish(velnor::test::ProfileMessage(9, {7, 8}));
        ASSERT_EQ(try_get_tools_block_data_by_id(id, 50'000, &buffer, &length), VELNOR_SDK_SUCCESS);
    }
    ASSERT_NE(buffer, nullptr);
    flatbuffers::Verifier reducedVerifier(static_cast<const std::uint8_t*>(buffer), length);
    ASSERT_TRUE(reducedVerifier.VerifyBuffer<velnor::fb::ProfileFrameList>(nullptr));
    const auto* reduced = flatbuffers::GetRoot<velnor::fb::ProfileFrameList>(buffer);
    ASSERT_GE(reduced->frames()->size(), 1u);
    const auto* reducedLine = reduced->frames()->Get(0)->top_profiles()->Get(0);
    ASSERT_EQ(reducedLine->points()->size(), 2u);
    EXPECT_DOUBLE_EQ(reducedLine->points()->Get(1)->x(), -9.95);
    // An absent FlatBuffers vector reads as null, which is how a reader sees that intensity was
    // left out.
    EXPECT_EQ(reducedLine->intensity(), nullptr);
    free_data_memory(buffer);
}

// The customer programs, built beside the library, against a sensor that
// carries out every control and keeps sending profiles.
std::string SensorArguments() {
    // Gives the address, then the control, data and notify ports, in the order add_client takes
    // them. The leading space lets callers append the text directly to a command.
    return " 127.0.0.1 " + std::to_string(kControlPort) + " " + std::to_string(kDataPort) + " " +
           std::to_string(kNotifyPort);
}

// Builds the start of a command line: the library path lets the JVM find the native library, and
// the class is looked up in the velnor.sdk package. Program arguments can be appended.
std::string JavaProgram(const std::string& mainClass) {
    return std::string(VELNOR_JAVA) + " -Djava.library.path=" + VELNOR_LIBRARY_DIR + " -cp " +
           VELNOR_JAVA_CLASSES + " velnor.sdk." + mainClass;
}

TEST_F(VelnorSdkCTest, CustomerProgramInCScansTriggersAndReceivesProfiles) {
    velnor::test::RespondingSensor sensor(kControlPort, kDataPort, kNotifyPort);
    // The sensor above lives until the end of the test and so answers for as long as the program
    // runs. A result of 0 means that the program ended normally and reported success.
    EXPECT_EQ(std::system((std::string(VELNOR_C_EXAMPLE) + SensorArguments()).c_str()), 0);
}

TEST_F(VelnorSdkCTest, CustomerProgramInJavaScansTriggersAndReceivesProfiles) {
#ifdef VELNOR_SANITIZED_BUILD
    // Returns from the test, so neither the sensor nor the JVM is started in a sanitized build.
    GTEST_SKIP() << "a sanitized library cannot be loaded into a JVM that lacks the sanitizer runtime";
#endif
    velnor::test::RespondingSensor sensor(kControlPort, kDataPort, kNotifyPort);
    EXPECT_EQ(std::system((JavaProgram("VelnorSdkExample") + SensorArguments()).c_str()), 0);
}

TEST_F(VelnorSdkCTest, NativeMethodsAnswerAtTheirEdges) {
#ifdef VELNOR_SANITIZED_BUILD
    GTEST_SKIP() << "a sanitized library cannot be loaded into a JVM that lacks the sanitizer runtime";
#endif
    // Runs without a sensor and without arguments, unlike the two programs above; the exit status
    // carries the verdict.
    EXPECT_EQ(std::system(JavaProgram("NativeEdgeCases").c_str()), 0);
}

}  // namespace
