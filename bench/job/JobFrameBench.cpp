/*
 * Times one frame of a job, with and without the status statistics that follow it. A frame object
 * builds everything up front: a synthetic profile, the tools, the references between them, the
 * running order and the statistics. The timed loops then only repeat the measurement on that same
 * profile. The two benchmarks take the same arguments, so the difference between their times is
 * the cost of the statistics step.
 */
#include "Quorvane/project/DefaultJob.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/records/ProfileData.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace Quorvane;

// A profile tool that reads its own window of the profile (an eighth of it)
// and measures the mean height there, as a simple measurement would.
class WindowTool : public tools::testing::TestTool {
public:
    WindowTool(std::size_t window, std::size_t start) : window_(window), start_(start) {}

    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override {
        const std::int32_t status = TestTool::Vek(top, bottom);
        double sum = 0.0;
        std::size_t count = 0;
        for (const auto& profile : GetVekProfileData(top, bottom)) {
            const auto& z = profile->profile_data_z32;
            // The second condition stops the window at the end of a short profile, and count then
            // holds the points really read. A window that lies wholly outside leaves count at 0,
            // which sets 0.0 instead of dividing by zero.
            for (std::size_t i = start_; i < start_ + window_ && i < z.size(); ++i) {
                sum += z[i];
                ++count;
            }
        }
        SetFixedValue(count == 0 ? 0.0 : sum / static_cast<double>(count));
        return status;
    }

private:
    std::size_t window_;
    std::size_t start_;
};

// A job of the given size in which every second tool is anchored to the
// value of the tool before it, so the running order has to follow the
// references, with the status statistics of all its outputs.
class JobFrame {
public:
    JobFrame(std::size_t tools, std::size_t points) {
        auto profile = std::make_shared<scan::ProfileData>();
        for (std::size_t i = 0; i < points; ++i) {
            profile->profile_data_x32.push_back(-20.0 + 0.01 * static_cast<double>(i));
            profile->profile_data_z32.push_back(5.0 + 0.001 * static_cast<double>(i % 97));
        }
        top_ = tools::Tool::ProfileGroup(true, {profile});
        bottom_ = tools::Tool::ProfileGroup(false, {});

        job_ = job::JobManager::Instance().GetDefaultJob();
        std::vector<std::shared_ptr<WindowTool>> made;
        for (std::size_t t = 0; t < tools; ++t) {
            // With 2048 points the windows are 256 wide and start 128 apart, so neighbours overlap
            // by half; tool 14 wraps round to 0 (14 * 128 % 1792). The modulus keeps start plus
            // window within the profile, and points must not be 0.
            auto tool = std::make_shared<WindowTool>(points / 8, (t * points / 16) % (points - points / 8));
            tool->InitTool();
            tool->CacheParamers();
            tool->OutputValue()->SetTag(0x1);
            job_->AppendTool(tool);
            tool->UpdateParams();
            made.push_back(tool);
        }
        job_->UpdateToolsConfluence();
        // Tool 1 refers to tool 0, tool 3 to tool 2 and so on, so 40 tools give 20 pairs. The
        // references change here, so the confluence update is repeated before the order is worked
        // out.
        for (std::size_t t = 1; t < made.size(); t += 2) {
            made[t]->ChooseXAnchor(made[t - 1]->OutputValue()->GetRunTimeGuid());
        }
        job_->UpdateToolsConfluence();
        job_->UpdateToolVekOrder();
        staticstics::StatusStaticsManager::Instance().UpdateStatusStatics();
    }

    void Run() { job_->Vek(top_, bottom_); }

private:
    // Declared first so that it exists before the constructor body asks for the default job, and
    // is destroyed after job_ has let go of it.
    job::testing::JobModulesScope modules_;
    std::shared_ptr<job::Job> job_;
    tools::Tool::ProfileGroup top_;
    tools::Tool::ProfileGroup bottom_;
};

void BM_JobFrame(benchmark::State& state) {
    JobFrame frame(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    for (auto _ : state) {
        frame.Run();
    }
    // Items are tools, not profile points: 10 iterations with 40 tools count as 400.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_JobFrameWithStatistics(benchmark::State& state) {
    JobFrame frame(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    auto& statistics = staticstics::StatusStaticsManager::Instance();
    for (auto _ : state) {
        frame.Run();
        statistics.VekStatusStatics();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// (tools, profile points)
BENCHMARK(BM_JobFrame)->Args({40, 2048})->Args({40, 4096})->Args({200, 2048})->Args({200, 4096});
BENCHMARK(BM_JobFrameWithStatistics)->Args({40, 2048})->Args({40, 4096})->Args({200, 2048})->Args({200, 4096});

}  // namespace

BENCHMARK_MAIN();
