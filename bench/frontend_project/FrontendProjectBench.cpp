#include "Quorvane/parameter/SettingsFile.h"
#include "command/DesktopPrimitiveReader.h"
#include "command/DisplayBatchTextReader.h"
#include "command/ProjectCommands.h"
#include "command/ToolEditCommands.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"
#include "common/utility/JsonText.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"

#include <benchmark/benchmark.h>
#include <json/reader.h>
#include <json/value.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace Quorvane::primitive;

// A point-cloud tool's drawing: the cloud itself and, around it, lines,
// boxes, value labels and anchoring axes, 300 primitives in all.
std::string MakeBatchText(int cloudPoints) {
    PrimitiveBatch batch("6a5b4c3d-2e1f-4071-8293-a4b5c6d7e8f9");
    auto cloud = batch.AddPrimitive<Points3DPrimitive>(Primitive::Points3D, 0);
    cloud->points.reserve(static_cast<std::size_t>(cloudPoints));
    for (int i = 0; i < cloudPoints; ++i) {
        cloud->points.push_back({-50.0F + 0.001F * static_cast<float>(i), 0.25F * static_cast<float>(i % 400),
                                 3.0F + 0.0001F * static_cast<float>(i % 997)});
    }
    for (int i = 1; i < 300; ++i) {
        switch (i % 4) {
            case 0:
                batch.AddPrimitive<Line3DPrimitive>(Primitive::Line3D, 0)->end_point = {1.0F * i, 2.0F, 3.0F};
                break;
            case 1:
                batch.AddPrimitive<Cube3DPrimitive>(Primitive::Cube3D, 0)->z_angle = 0.5F * i;
                break;
            case 2:
                batch.AddPrimitive<FloatValueTextWithChecked3D>(Primitive::FloatValueWithChecked3D, 2)
                    ->float_value = 0.125 * i;
                break;
            default:
                batch.AddPrimitive<ZAxis3DPrimitive>(Primitive::ZAxis3D, 0)->axis_value = 0.25 * i;
                break;
        }
    }
    std::string text;
    if (!batch.WriteJsonText(text)) {
        std::abort();
    }
    return text;
}

// As the desktop's display-batch commands read it (straight from the text);
// with full_reader 1 the reference row: jsoncpp's own reader, then the
// desktop's reading of the tree.
void BM_ReadDisplayBatch(benchmark::State& state) {
    const std::string text = MakeBatchText(static_cast<int>(state.range(0)));
    const bool fullReader = state.range(1) != 0;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    for (auto _ : state) {
        std::shared_ptr<PrimitiveBatch> batch;
        if (fullReader) {
            Json::Value value;
            if (reader->parse(text.data(), text.data() + text.size(), &value, nullptr)) {
                batch = Quorvane::command::ReadPrimitiveBatch("bench", value);
            }
        } else {
            Quorvane::command::DisplayBatchTextReader::Read("bench", text, batch);
        }
        if (!batch || batch->GetPrimitives().size() != 300) {
            state.SkipWithError("batch not read whole");
            return;
        }
        benchmark::DoNotOptimize(batch->GetPrimitives().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadDisplayBatch)
    ->ArgNames({"points", "full_reader"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

// The road before: the whole text parsed to a tree by the quick reader, then
// the tree read, by the desktop's reader (desktop 1) or the sensor's.
void BM_ReadDisplayBatchThroughTree(benchmark::State& state) {
    const std::string text = MakeBatchText(static_cast<int>(state.range(0)));
    const bool desktop = state.range(1) != 0;
    for (auto _ : state) {
        Json::Value value;
        if (!Quorvane::utility::ParseLargeJsonText(text, value)) {
            state.SkipWithError("batch text does not parse");
            return;
        }
        std::size_t read = 0;
        if (desktop) {
            const auto batch = Quorvane::command::ReadPrimitiveBatch("bench", value);
            read = batch ? batch->GetPrimitives().size() : 0;
        } else {
            PrimitiveBatch batch("");
            read = batch.ConvertFromJsonValue(value) ? batch.GetPrimitives().size() : 0;
        }
        if (read != 300) {
            state.SkipWithError("batch not read whole");
            return;
        }
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ReadDisplayBatchThroughTree)
    ->ArgNames({"points", "desktop"})
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond);

// The read alone, from the parsed value.
void BM_ReadParsedDisplayBatch(benchmark::State& state) {
    Json::Value value;
    if (!Quorvane::utility::ParseJsonText(MakeBatchText(static_cast<int>(state.range(0))), value)) {
        state.SkipWithError("batch text does not parse");
        return;
    }
    for (auto _ : state) {
        PrimitiveBatch batch("");
        if (!batch.ConvertFromJsonValue(value)) {
            state.SkipWithError("batch not read whole");
            return;
        }
        benchmark::DoNotOptimize(batch.GetPrimitives().data());
    }
}
BENCHMARK(BM_ReadParsedDisplayBatch)->Arg(100000)->Unit(benchmark::kMillisecond);

// The sensor's project image with its job made 50 tools of 40 input
// parameters each (copies of one tool under their own run-time GUIDs), as
// text.
std::string MakeProjectText(int tools, int parameters) {
    Json::Value project;
    std::string error;
    Quorvane::setting::ReadSettingsFile(
        std::string(QUORVANE_DESKTOP_MODEL_CONTRACT_DIR) + "/project_image.json", project, error);
    Json::Value& list = project["cur_job"]["job"]["tools"];
    if (!list.isArray() || list.empty()) {
        std::abort();
    }
    // The position tool, whose 40 parameters stand for a typical tool's.
    Json::Value model = list[0];
    for (const Json::Value& tool : list) {
        if (tool["value"]["guid"].asString() == "FF2B4261-4CD2-453F-A197-DD67AD1935AF") {
            model = tool;
        }
    }
    const Json::Value& inputs = model["value"]["input_parameters"];
    list = Json::Value(Json::arrayValue);
    project["tools_vek_order"] = Json::Value(Json::arrayValue);
    for (int t = 0; t < tools; ++t) {
        Json::Value tool = model;
        const std::string guid = "tool-" + std::to_string(t);
        tool["index"] = t;
        tool["value"]["run_time_guid"] = guid;
        Json::Value& own = tool["value"]["input_parameters"];
        own = Json::Value(Json::arrayValue);
        for (int i = 0; i < parameters; ++i) {
            Json::Value parameter = inputs[static_cast<Json::ArrayIndex>(i) % inputs.size()];
            parameter["index"] = i;
            parameter["value"]["run_time_guid"] = guid + "-parameter-" + std::to_string(i);
            own.append(parameter);
        }
        list.append(tool);
        Json::Value order(Json::objectValue);
        order["run_time_guid"] = guid;
        order["vek_order"] = t;
        project["tools_vek_order"].append(order);
    }
    return Quorvane::utility::JsonToStdString(project);
}

// The parse alone, as the project request's logic step does it.
void BM_ParseProjectReply(benchmark::State& state) {
    const std::string text =
        MakeProjectText(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        Json::Value value;
        if (!Quorvane::utility::ParseJsonText(text, value)) {
            state.SkipWithError("project text does not parse");
            break;
        }
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseProjectReply)->Args({50, 40})->Unit(benchmark::kMillisecond);

// The project reply as the sensor sends it: the image as the text of
// "project_info".
std::string MakeProjectAnswer(const benchmark::State& state) {
    Json::Value answer(Json::objectValue);
    answer["guid"] = Quorvane::command::ProjectGetCmd::kGuid;
    answer["run_time_guid"] = "6f0c1d2e-3a4b-4c5d-8e9f-0a1b2c3d4e5f";
    answer["project_info"] =
        MakeProjectText(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    return Quorvane::utility::JsonToStdString(answer);
}

// The first part of the logic step below: the answer parsed, the image's
// escaped text decoded into one string.
void BM_ParseProjectAnswer(benchmark::State& state) {
    const std::string text = MakeProjectAnswer(state);
    for (auto _ : state) {
        const auto [parsed, value] = Quorvane::utility::StdStringToJson(text);
        if (!parsed || !value->isMember("project_info")) {
            state.SkipWithError("answer does not parse");
            break;
        }
        benchmark::DoNotOptimize(value.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseProjectAnswer)->Args({50, 40})->Unit(benchmark::kMillisecond);

// The logic thread's whole share of a project reply as the sensor sends it
// (the image as the text of "project_info"): the answer parsed to find its
// command, then the command's logic step, which takes the image's text out,
// parses it and reads its current job for the GUI step.
void BM_ProjectReplyLogicStep(benchmark::State& state) {
    Quorvane::FrontendProject::StartUp();
    const std::string text = MakeProjectAnswer(state);
    using namespace Quorvane::command::CommandObjectType;
    for (auto _ : state) {
        auto command = std::make_shared<Quorvane::command::ProjectGetCmd>();
        command->AppendStep(NET_REQUEST);
        command->AppendStep(NET_STATUS_REPLY);
        // The answer as the logic module takes it off its queue (copied here
        // only because every iteration needs its own).
        std::string received = text;
        auto [parsed, value] = Quorvane::utility::StdStringToJson(received);
        if (!parsed || !value->isMember("run_time_guid")) {
            state.SkipWithError("answer does not parse");
            break;
        }
        command->AppendStep(NET_RESULT_REPLY);
        command->SetReplyText(std::make_shared<std::string>(std::move(received)), std::move(value));
        command->RunLogic();
        if (!command->ReplyRead() || command->GetProjectText().empty()) {
            state.SkipWithError("reply not read");
            break;
        }
        benchmark::DoNotOptimize(command.get());
        // The command goes on to the GUI step, which hands the job to the
        // image and releases the rest: not the logic thread's share.
        state.PauseTiming();
        command.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    Quorvane::FrontendProject::ShutDown();
}
// Wall time: the job's tools are read on several threads.
BENCHMARK(BM_ProjectReplyLogicStep)->Args({50, 40})->UseRealTime()->Unit(benchmark::kMillisecond);

// The reference row: the same answer down the road before, the image's text
// parsed whole, then its current job read tool after tool, on one thread.
void BM_ProjectReplyLogicStepOldRoad(benchmark::State& state) {
    Quorvane::FrontendProject::StartUp();
    const std::string text = MakeProjectAnswer(state);
    for (auto _ : state) {
        std::string received = text;
        auto [parsed, value] = Quorvane::utility::StdStringToJson(received);
        if (!parsed || !value->isMember("run_time_guid")) {
            state.SkipWithError("answer does not parse");
            break;
        }
        std::string projectText = (*value)["project_info"].asString();
        auto project = std::make_shared<Json::Value>();
        std::shared_ptr<Quorvane::job::Job> job;
        if (Quorvane::utility::ParseJsonText(projectText, *project)) {
            job = Quorvane::FrontendProject::ReadCurrentJob(*project);
        }
        if (!job) {
            state.SkipWithError("reply not read");
            break;
        }
        benchmark::DoNotOptimize(project.get());
        // Handed on to the GUI step as the row above hands its command on.
        state.PauseTiming();
        received = std::string();
        value.reset();
        projectText = std::string();
        project.reset();
        job.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    Quorvane::FrontendProject::ShutDown();
}
BENCHMARK(BM_ProjectReplyLogicStepOldRoad)->Args({50, 40})->UseRealTime()->Unit(benchmark::kMillisecond);

// A project reply as the reply step takes it: parsed, then read into the image.
void BM_ReadProjectReply(benchmark::State& state) {
    Quorvane::FrontendProject::StartUp();
    const std::string text =
        MakeProjectText(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        Json::Value value;
        auto& image = Quorvane::FrontendProject::Instance();
        if (!Quorvane::utility::ParseJsonText(text, value) || !image.ConvertFromJsonValue(value) ||
            image.CurrentJob().GetTools().size() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("project not read whole");
            break;
        }
        benchmark::DoNotOptimize(image.GetCurrentJob().get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    Quorvane::FrontendProject::ShutDown();
}
BENCHMARK(BM_ReadProjectReply)->Args({50, 40})->Unit(benchmark::kMillisecond);

// The image read from the parsed value, its current job read ahead (outside
// the timing) when readAhead, as the project request's logic step does it.
void ReadParsedProject(benchmark::State& state, bool readAhead) {
    Quorvane::FrontendProject::StartUp();
    Json::Value value;
    if (!Quorvane::utility::ParseJsonText(
            MakeProjectText(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))), value)) {
        state.SkipWithError("project text does not parse");
    }
    for (auto _ : state) {
        std::shared_ptr<Quorvane::job::Job> job;
        if (readAhead) {
            state.PauseTiming();
            job = Quorvane::FrontendProject::ReadCurrentJob(value);
            state.ResumeTiming();
        }
        auto& image = Quorvane::FrontendProject::Instance();
        if (!image.ConvertWithReadJob(value, std::move(job), true) ||
            image.CurrentJob().GetTools().size() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("project not read whole");
            break;
        }
        benchmark::DoNotOptimize(image.GetCurrentJob().get());
    }
    Quorvane::FrontendProject::ShutDown();
}

// The whole image read in one step.
void BM_ReadParsedProjectReply(benchmark::State& state) {
    ReadParsedProject(state, false);
}
BENCHMARK(BM_ReadParsedProjectReply)->Args({50, 40})->Unit(benchmark::kMillisecond);

// The project request's GUI step as it runs: the job comes read on the
// logic thread; the previous job is released here.
void BM_ProjectReplyGuiStep(benchmark::State& state) {
    ReadParsedProject(state, true);
}
BENCHMARK(BM_ProjectReplyGuiStep)->Args({50, 40})->Unit(benchmark::kMillisecond);

// A tool edit's answer for the same job: the job document ("job_info", its
// handles, order and protocols) as the text of "job_serialize_string".
std::string MakeJobUpdateReply(int tools, int parameters) {
    Json::Value project;
    if (!Quorvane::utility::ParseJsonText(MakeProjectText(tools, parameters), project)) {
        std::abort();
    }
    Json::Value document(Json::objectValue);
    document["job_info"] = project["cur_job"]["job"];
    document["interactinve_primitives"] = Json::Value(Json::arrayValue);
    document["tools_vek_order"] = project["tools_vek_order"];
    document["output_protocol"] = Json::Value();
    Json::Value answer(Json::objectValue);
    answer["guid"] = Quorvane::command::UpdateToolParameter::kGuid;
    answer["run_time_guid"] = "7a1b2c3d-4e5f-4061-8273-849506a7b8c9";
    answer["job_serialize_string"] = Quorvane::utility::JsonToStdString(document);
    return Quorvane::utility::JsonToStdString(answer);
}

// A parameter edit's answer through both steps, timed apart: the logic step
// (the answer parsed, its job document parsed and the job read) and the GUI
// step (the job installed and the previous one released).
void BM_ToolEditReply(benchmark::State& state) {
    Quorvane::FrontendProject::StartUp();
    const std::string text =
        MakeJobUpdateReply(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const bool guiStep = state.range(2) != 0;
    using namespace Quorvane::command::CommandObjectType;
    for (auto _ : state) {
        if (guiStep) {
            state.PauseTiming();
        }
        auto command = std::make_shared<Quorvane::command::UpdateToolParameter>();
        command->AppendStep(NET_REQUEST);
        command->AppendStep(NET_STATUS_REPLY);
        command->AppendStep(NET_RESULT_REPLY);
        command->SetReplyText(std::make_shared<std::string>(text));
        command->RunLogic();
        if (guiStep) {
            state.ResumeTiming();
            command->UpdateUI();
        }
        benchmark::DoNotOptimize(command.get());
    }
    if (guiStep && Quorvane::FrontendProject::Instance().CurrentJob().GetTools().size() !=
                       static_cast<std::size_t>(state.range(0))) {
        state.SkipWithError("job update not applied");
    }
    Quorvane::FrontendProject::ShutDown();
}
BENCHMARK(BM_ToolEditReply)
    ->ArgNames({"tools", "parameters", "gui_step"})
    ->Args({50, 40, 0})
    ->Args({50, 40, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
