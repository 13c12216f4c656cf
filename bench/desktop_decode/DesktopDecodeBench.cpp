// Decoding the scan publications as the logic thread does: parse and decode
// a profile frame, unpack a camera image with its light points, and run a
// bundle of publications through their commands' logic steps.

#include "command/BatchCommands.h"
#include "command/CommandFactory.h"
#include "command/CommandModels.h"
#include "command/ScanPublicationDecoder.h"
#include "common/desktop/TextUtility.h"

#include <benchmark/benchmark.h>
#include <json/value.h>
#include <msgpack.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quorvane;

constexpr int kProfiles = 3;
constexpr int kPoints = 4096;

// realForm chooses both the field names and the kind of number, so the decoder meets either
// floating point or integer arrays. The two forms cover similar ranges: an integer x of -2048 at
// resolution 0.01 is -20.48, close to the -20.0 where the real form starts.
std::string FrameText(bool realForm) {
    Json::Value frame(Json::objectValue);
    for (int p = 0; p < kProfiles; ++p) {
        Json::Value profile(Json::objectValue);
        profile["show_name"] = "00000000";
        profile["row_index"] = p;
        profile["column_index"] = 0;
        profile["uniform_sampling"] = false;
        profile["resolution_x"] = 0.01;
        profile["resolution_z"] = 0.001;
        // This reference stays valid while the x member is added below, because JsonCpp keeps
        // object members in a map.
        Json::Value& z = profile[realForm ? "profile_data_z_real" : "profile_data_z"] = Json::arrayValue;
        Json::Value& x = profile[realForm ? "profile_data_x_real" : "profile_data_x"] = Json::arrayValue;
        for (int i = 0; i < kPoints; ++i) {
            if (realForm) {
                z.append(12.5 + i * 0.001);
                x.append(-20.0 + i * 0.01);
            } else {
                z.append(12000 + i % 1000);
                x.append(i - 2048);
            }
        }
        // The first append turns the missing member into an array.
        frame["src_profiles"].append(profile);
    }
    return utility::JsonToStdString(frame);
}

void ProfileFrame(benchmark::State& state) {
    const std::string text = FrameText(state.range(0) == 1);
    for (auto _ : state) {
        // Parsing is inside the loop, so the time covers both reading the text and decoding the
        // frame.
        const auto [ok, root] = utility::StdStringToJson(text);
        std::string problem;
        auto frame = command::DecodeProfileFrame(*root, problem);
        benchmark::DoNotOptimize(frame);
    }
    // One frame counts 3 * 4096 = 12288 items, so the reported rate is in points per second.
    state.SetItemsProcessed(state.iterations() * kProfiles * kPoints);
    state.SetLabel(state.range(0) == 1 ? "real form, items are points" : "integer form, items are points");
}
BENCHMARK(ProfileFrame)->Arg(0)->Arg(1);

// The fields carry no names, so their order is the format: five strings, six integers, the image
// bytes and then the light points. Moving one here shifts all that follow it for the decoder.
std::string ImageMessage() {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    for (const char* text : {"D325A6E1-F326-47E9-8228-F69C13A546D9", "rt", "CaptureOriginCmdRequest",
                             "CaptureOriginCmdRequest", "00000000"}) {
        packer.pack(std::string(text));
    }
    const std::uint32_t width = 4096;
    const std::uint32_t height = 2048;
    for (std::uint32_t value : {1u, 2u, 3u, 1u, width, height}) {
        packer.pack(value);
    }
    // 4096 * 2048 gives 8388608 bytes, one per pixel. The product is formed in size_t.
    const std::string bytes(std::size_t{width} * height, '\x40');
    // The header announces the length and the body follows without one of its own, so both calls
    // need the same size.
    packer.pack_bin(static_cast<std::uint32_t>(bytes.size()));
    packer.pack_bin_body(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    packer.pack_array(4096);
    for (int i = 0; i < 4096; ++i) {
        // Each light point is an array of four values inside the outer array, and the counts given
        // here must match what is packed after them.
        packer.pack_array(4);
        packer.pack(static_cast<double>(i));
        packer.pack(1024.5);
        packer.pack(200);
        packer.pack(7);
    }
    // Built from pointer and length because the packed bytes may include zeros, which would cut a
    // plain C string short.
    return std::string(buffer.data(), buffer.size());
}

void CameraImage(benchmark::State& state) {
    const std::string message = ImageMessage();
    for (auto _ : state) {
        // A new target for each pass, so the storage for the image and its points is part of the
        // measured time.
        command::ImageMessage decoded;
        std::string problem;
        benchmark::DoNotOptimize(
            command::DecodeImageMessage(message.data(), message.size(), decoded, problem));
    }
    state.SetLabel("4096 x 2048 image, 4096 light points");
}
BENCHMARK(CameraImage)->Unit(benchmark::kMicrosecond);

std::string Bundle() {
    std::vector<std::string> json;
    const std::string state =
        R"({"guid": "5A62E6B8-1341-4DBC-BAAA-D49A7200731D", "run_time_guid": "r", "vek_result_state": [{"run_time_guid": "t1", "value": 1}, {"run_time_guid": "t2", "value": 0}]})";
    // The batch is itself JSON text within a string, so reading its content takes a second parse.
    const std::string feature =
        R"({"guid": "2C900C03-4DA8-46A1-AFDE-0E316E97C7A9", "run_time_guid": "r", "output_feature_batch": "[{\"v\": 1}]"})";
    for (int i = 0; i < 17; ++i) {
        // Even positions take the state text and odd ones the feature text, so 17 entries hold 9
        // and 8.
        json.push_back(i % 2 == 0 ? state : feature);
    }
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    packer.pack(std::string("3FA1A283-430F-49F3-BB97-49D50010C451"));
    packer.pack(std::string("rt"));
    packer.pack(json);
    // The second list is empty but still packed, since the fields are told apart by position.
    packer.pack(std::vector<std::string>());
    return std::string(buffer.data(), buffer.size());
}

void PublicationBundle(benchmark::State& state) {
    command::CommandFactory::StartUp();
    // Set for the whole loop and taken back before the factory shuts down, so nothing carries over
    // to another benchmark in this process.
    command::CommandModels::SetCurrentJobLoaded(true);
    const auto bundle = std::make_shared<std::string>(Bundle());
    for (auto _ : state) {
        command::BatchPackCmd pack;
        // The step and the reply text are in place before RunLogic, which works on them. The text
        // is shared between iterations, while the pack and its sub-commands are new each time.
        pack.AppendStep(command::CommandObjectType::NET_SUB_PACK);
        pack.SetReplyText(bundle);
        pack.RunLogic();
        benchmark::DoNotOptimize(pack.GetSubCommands().size());
    }
    command::CommandModels::SetCurrentJobLoaded(false);
    command::CommandFactory::ShutDown();
    state.SetLabel("17 publications, logic steps");
}
BENCHMARK(PublicationBundle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
