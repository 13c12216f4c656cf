/*
 * Compares two ways of turning a frame's drawing into JSON text: building a Json::Value tree and
 * printing it with JsonCpp, or writing the text straight into a string. Both use the same kind of
 * batch with 20 tools and report bytes of text per second. The run with 0 profile points shows the
 * cost of the tools' primitives alone.
 */
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <benchmark/benchmark.h>
#include <json/value.h>
#include <json/writer.h>

#include <string>

namespace {

using namespace Quorvane::primitive;

// One frame's drawing: the profile as a point set of the given size, and
// per tool two segments, its region, the anchoring axis and two value
// labels.
PrimitiveBatch MakeFrame(int profilePoints, int tools) {
    PrimitiveBatch batch("0d1c2b3a-4958-6877-8695-a4b3c2d1e0f9");
    auto profile = batch.AddPrimitive<PointsPrimitive>(Primitive::Points, 0);
    // The set is added even when there are no points. The Z values repeat every 97 points, between
    // 5.0 and 5.096.
    for (int i = 0; i < profilePoints; ++i) {
        profile->x_points.push_back(-20.0 + i * 0.02);
        profile->z_points.push_back(5.0 + 0.001 * (i % 97));
    }
    // Each tool adds six primitives, so 20 tools and the point set make 121.
    for (int t = 0; t < tools; ++t) {
        for (int s = 0; s < 2; ++s) {
            auto line = batch.AddPrimitive<LinePrimitive>(Primitive::Line, 0);
            line->start_point = {t * 1.5, s * 0.25};
            line->end_point = {t * 1.5 + 3.0, s * 0.25 + 1.0};
        }
        auto region = batch.AddPrimitive<RectanglePrimitive>(Primitive::Rectangle, 0);
        region->start_point = {t * 1.0, 0.0};
        region->end_point = {t * 1.0 + 2.0, 4.0};
        batch.AddPrimitive<XAxisPrimitive>(Primitive::XAxis, 0)->axis_value = t * 0.5;
        for (int v = 0; v < 2; ++v) {
            auto label = batch.AddPrimitive<FloatValueTextWithChecked>(Primitive::FloatValueWithChecked, 2);
            label->float_value = 0.123456 * (t + v);
            label->text_center_position = {t * 1.0, 6.0};
        }
    }
    return batch;
}

void BM_JsonValueThenText(benchmark::State& state) {
    const PrimitiveBatch batch = MakeFrame(static_cast<int>(state.range(0)), 20);
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["commentStyle"] = "None";
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The tree and the text are built and freed in every pass, so their allocations count.
        Json::Value value;
        batch.ConvertToJsonValue(value);
        const std::string text = Json::writeString(builder, value);
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    // The sum already covers all passes, so it is not multiplied by the iterations.
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_TextIntoKeptBuffer(benchmark::State& state) {
    const PrimitiveBatch batch = MakeFrame(static_cast<int>(state.range(0)), 20);
    // Declared outside the loop so that its storage can serve again. The byte count relies on each
    // call leaving just one frame's text in it.
    std::string text;
    std::size_t bytes = 0;
    for (auto _ : state) {
        batch.WriteJsonText(text);
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

BENCHMARK(BM_JsonValueThenText)->Arg(0)->Arg(2048)->Arg(4096);
BENCHMARK(BM_TextIntoKeptBuffer)->Arg(0)->Arg(2048)->Arg(4096);

}  // namespace

BENCHMARK_MAIN();
