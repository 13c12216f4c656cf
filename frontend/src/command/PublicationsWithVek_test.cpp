// The live publications against the real backend on a calibrated simulated
// head that sees two plates, in a private network namespace: profiles at the
// scene's heights, the camera image in video mode, system status, pipeline
// counters, the job's tool results, states and statistics, and point clouds.

#include "command/FrameProfileDataInfo.h"
#include "command/JobCommands.h"
#include "command/PlayJobCommands.h"
#include "command/ProjectCommands.h"
#include "command/RecordingCommandModels.h"
#include "command/StatusStaticsObject.h"
#include "command/ToolEditCommands.h"
#include "command/VekLogicTesting.h"
#include "common/desktop/TextUtility.h"
#include "common/desktop/testing/DesktopVek.h"
#include "common/desktop/testing/GuiTesting.h"
#include "shell/MetaTypes.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace Quorvane::command {
namespace {

using namespace std::chrono_literals;
using namespace CommandObjectType;

const std::string kScanModeModelGuid = "3576AAC7-1247-4BA6-A038-A80EBCE98714";
const std::string kJobStateModelGuid = "AD2054D4-2B14-4EF2-8C46-11965964DAF7";
// Serves both as the key into the recorded global models and as the GUID that UpdateScanSetting
// carries for a play state.
const std::string kPlayStateModelGuid = "BE69CBCC-76D9-45E8-95DD-923DFA1F7731";
// The play-state model's child that holds the run state.
constexpr int kRunStateChild = 8;

// How far a reconstructed height may stand from the scene's.
constexpr double kHeightTolerance = 0.3;
// The camera window of the simulated head with its calibration: the
// measuring window of the calibration file stripcam_write_exparam writes.
constexpr std::uint32_t kImageWidth = 1808;
constexpr std::uint32_t kImageHeight = 948;

// The scene's height at x; NaN near an edge, where shadows and the line's
// width make a point belong to neither side.
double SceneHeight(double x) {
    // The band is open at 1.5: x = 6 lies 1 from the edge at 5 and gives NaN, while x = 6.5 lies
    // exactly 1.5 away and counts as plate.
    for (const double edge : {-30.0, -10.0, 5.0, 25.0}) {
        if (std::abs(x - edge) < 1.5) {
            return std::nan("");
        }
    }
    // Away from the edges, x = -20 gives 10, x = 15 gives 20, and x = 0 between the plates gives
    // 0.
    if (x > -30.0 && x < -10.0) {
        return 10.0;
    }
    return x > 5.0 && x < 25.0 ? 20.0 : 0.0;
}

// Compares profile points with SceneHeight and counts them in narrowing stages: points is at least
// checked, checked at least matching, and matching at least on_plates. Repeated calls to Add
// accumulate over profiles.
struct HeightTally {
    void Add(const FrameProfileDataInfo::ProfileDataInfo& profile) {
        for (std::size_t i = 0; i < profile.z_values.size(); ++i) {
            ++points;
            const double z = profile.z_values[i];
            // Uniform profiles carry no x per point: start -40 and step 0.5 put point 20 at -30.
            // Otherwise x is read from x_values, and a point beyond its end gets 1e9, which the
            // next check discards.
            const double x = profile.uniform_sampling
                                 ? profile.start + profile.step * static_cast<double>(i)
                                 : (i < profile.x_values.size() ? profile.x_values[i] : 1e9);
            // Values from 1e8 up are taken as "no point here". They stay in points but do not
            // count as wrong heights.
            if (z >= 1e8 || x >= 1e8) {
                continue;
            }
            const double expected = SceneHeight(x);
            // Has to come before the count: a comparison with NaN is false, so each point near an
            // edge would otherwise be counted as checked but not matching.
            if (std::isnan(expected)) {
                continue;
            }
            ++checked;
            if (std::abs(z - expected) < kHeightTolerance) {
                ++matching;
                // Ground points match at height 0 but are left out here, so a head that sees only
                // the flat ground cannot reach the required number.
                on_plates += expected > 0.0 ? 1 : 0;
            }
        }
    }
    std::string Describe() const {
        return std::to_string(points) + " points, " + std::to_string(matching) + " of " +
               std::to_string(checked) + " points at the scene's height, " + std::to_string(on_plates) +
               " on the plates";
    }
    std::size_t points = 0;
    std::size_t checked = 0;
    std::size_t matching = 0;
    std::size_t on_plates = 0;
};

// Stands in for the parameter editors and notes the GUID of each output it is handed. Returning
// true reports the value as applied.
class ShownOutputEditors : public IRealTimeParameterEditors {
public:
    bool ApplyRealTimeParameter(const std::string& runTimeGuid, const Json::Value&) override {
        applied.push_back(runTimeGuid);
        return true;
    }
    std::vector<std::string> applied;
};

// Passes of one output: every verdict its statistics counted.
std::uint64_t Passes(const staticstics::OutputParameterStatusInfo& output) {
    return output.qualitified_count + output.unqualitified_count + output.invalid_count +
           output.overflow_count;
}

// Fixture that collects what the publications hand to the views. Listen connects one handler per
// signal, each appending to a vector below, and the test polls those vectors with Until while the
// router runs.
class PublicationsWithVek : public ::testing::Test {
protected:
    void SetUp() override {
        const auto desc = testing::PrepareFamiliesForVek(vek_, device_id_, scope_);
        ASSERT_TRUE(desc) << vek_.Log();
        editors_ = std::make_shared<ShownOutputEditors>();
        // The editors and the signal handlers are in place before the logic starts, so that the
        // earliest publication already finds them. The fixture keeps its own pointer to read what
        // was applied.
        CommandModels::SetParameterEditors(editors_);
        CommandModels::SetCurrentJobLoaded(true);
        Listen();
        ASSERT_TRUE(testing::StartLogicWithVek(desc)) << vek_.Log();
    }
    void TearDown() override {
        testing::StopLogicWithVek();
        // The handlers capture this, yet their context object is the hub, a singleton that
        // outlives the fixture. Qt would not drop them by itself, and a later signal would reach a
        // destroyed fixture.
        for (const auto& connection : connections_) {
            QObject::disconnect(connection);
        }
        CommandModels::SetParameterEditors(nullptr);
        CommandModels::SetCurrentJobLoaded(false);
        scope_.reset();
    }

    // What the publications hand to the views (the router runs them on this thread).
    void Listen() {
        // The hub is both sender and context, and each connection is direct, so a handler runs
        // inside the emit. As the router emits on the test's thread, the vectors need no lock.
        auto& hub = ui::UISignalsAndSlots::Instance();
        using Hub = ui::UISignalsAndSlots;
        connections_.push_back(QObject::connect(
            &hub, &Hub::UpdateProfileData, &hub,
            [this](std::shared_ptr<FrameProfileDataInfo> frame) { frames_.push_back(std::move(frame)); },
            Qt::DirectConnection));
        connections_.push_back(QObject::connect(
            &hub, &Hub::UpdateScanImage, &hub,
            [this](const ImageBufferObject& image) { images_.push_back(image); }, Qt::DirectConnection));
        connections_.push_back(QObject::connect(
            &hub, &Hub::UpdateSystemRealTimeInfo, &hub,
            [this](const SystemRealTimeInfo& info) { systems_.push_back(info); }, Qt::DirectConnection));
        connections_.push_back(QObject::connect(
            &hub, &Hub::UpdateTrackStatisRealTimeInfo, &hub,
            [this](const staticstics::TrackStaticsObject& object) {
                // The report is copied by value; one without info is skipped, so tracks_ holds
                // only real counter sets.
                if (object.info) {
                    tracks_.push_back(*object.info);
                }
            },
            Qt::DirectConnection));
        connections_.push_back(QObject::connect(
            &hub, &Hub::UpdateToolsResultState, &hub,
            [this](std::vector<std::pair<std::string, size_t>> states) {
                states_.push_back(std::move(states));
            },
            Qt::DirectConnection));
        connections_.push_back(QObject::connect(
            &hub, &Hub::UpdateStatusSatics, &hub,
            [this](const staticstics::StatusStaticsObject& object) { statistics_.push_back(object.info); },
            Qt::DirectConnection));
        connections_.push_back(QObject::connect(
            &hub, &Hub::UpdatePointCloudRawInfo, &hub,
            [this](std::shared_ptr<std::string> raw) { clouds_.push_back(std::move(raw)); },
            Qt::DirectConnection));
        connections_.push_back(QObject::connect(
            &hub, &Hub::UpdatePointScanFramePeriodInfo, &hub,
            [this](std::shared_ptr<FramePeriodInfo> info) { periods_.push_back(std::move(info)); },
            Qt::DirectConnection));
        // The run state of each play state the sensor published by itself
        // (an answer to the play request is taken as a project setting).
        connections_.push_back(QObject::connect(
            &hub, &Hub::UpdateScanSetting, &hub,
            [this](const QString& guid) {
                // The signal carries just the GUID. The state itself is read from the model
                // recorded under it, and the signal is ignored while no such model exists.
                const auto model = scope_->models.global_models.find(kPlayStateModelGuid);
                if (guid.toStdString() == kPlayStateModelGuid &&
                    model != scope_->models.global_models.end()) {
                    const Json::Value& running =
                        model->second->last["value"]["group"][kRunStateChild]["value"]["value"];
                    // The run state may arrive as a boolean or as an integer, and both end up as 0
                    // or 1. Anything else becomes -1, which matches neither state a caller waits
                    // for.
                    published_run_states_.push_back(running.isBool()  ? int(running.asBool())
                                                    : running.isInt() ? running.asInt()
                                                                      : -1);
                }
            },
            Qt::DirectConnection));
    }
    // Live play switched, and the new run state published by the sensor
    // afterwards (one published before the switch may still come first).
    bool SwitchLivePlayAndSeeItPublished(bool running) {
        // Cleared before the request, not after it: the sensor may publish while the request is
        // still running, and clearing later could drop the one publication being waited for.
        published_run_states_.clear();
        if (!SetLivePlay(running)) {
            return false;
        }
        return Until([&] {
            // Searches the whole list instead of its last entry, so an older state that arrives
            // first neither satisfies nor spoils the wait.
            return std::find(published_run_states_.begin(), published_run_states_.end(), running ? 1 : 0) !=
                   published_run_states_.end();
        });
    }

    bool Run(const std::shared_ptr<VekCommand>& command) { return testing::RunRouted(command); }
    bool Until(const std::function<bool()>& condition) { return testing::UntilRouted(condition); }
    template <class T>
    std::shared_ptr<T> Make(const char* guid) {
        return std::dynamic_pointer_cast<T>(CommandFactory::Instance().CreateCommandByGuid(guid));
    }
    std::string ModelWithValue(const std::string& guid, int value) {
        // The model is taken from the project image, so a ProjectGetCmd must have completed before
        // this is used.
        return testing::ModelWithValue(scope_->models.project_image, guid, value);
    }
    // The test uses state 1 for tool outputs and result states, 2 for statistics, and 0 to end the
    // run before the scan mode changes.
    bool SetJobState(int state) {
        auto command = Make<JobStateCmd>(JobStateCmd::kGuid);
        command->SetJobState(ModelWithValue(kJobStateModelGuid, state));
        return Run(command);
    }
    // Live play on or off, as the play button does it: the play event with
    // the run state set, on the play-state model the sensor answers with.
    bool SetLivePlay(bool running) {
        constexpr int kEventChild = 0;
        auto current = Make<PlayStateCmd>(PlayStateCmd::kGuid);
        // The empty object serves to make the sensor answer with its present play state. That
        // answer is recorded in global_models and becomes the template for the real request, so
        // its other settings go back unchanged.
        current->SetPlayState("{}");
        if (!Run(current) || !scope_->models.global_models.count(kPlayStateModelGuid)) {
            return false;
        }
        // A copy, so editing the request leaves the recorded answer as the sensor sent it.
        Json::Value request = scope_->models.global_models[kPlayStateModelGuid]->last;
        request["value"]["group"][kEventChild]["value"]["value"] = 4;
        request["value"]["group"][kRunStateChild]["value"]["value"] = running ? 1 : 0;
        auto play = Make<PlayStateCmd>(PlayStateCmd::kGuid);
        play->SetPlayState(utility::JsonToStdString(request));
        return Run(play);
    }
    // The test uses mode 2 for point clouds and 0 for video.
    bool SetScanMode(int mode) {
        auto command = Make<ScanModelCmd>(ScanModelCmd::kGuid);
        command->SetScanModel(ModelWithValue(kScanModeModelGuid, mode));
        return Run(command);
    }

    // Must be declared before vek_, whose initializer uses the folder's path. Members are
    // destroyed in reverse order, so the folder also outlives the backend that was given the scene
    // file.
    testing::TestFolder scene_folder_;
    testing::DesktopVek vek_{
        testing::CalibratedHeadSeeing(scene_folder_ / "scene.json", testing::kPlates10And20Scene,
                                      STRIPCAM_WRITE_EXPARAM),
        {"STRIPCAM_SCENE=" + (scene_folder_ / "scene.json")}};
    std::string device_id_;
    std::unique_ptr<testing::CommandFamilyScope> scope_;
    std::shared_ptr<ShownOutputEditors> editors_;
    std::vector<QMetaObject::Connection> connections_;
    std::vector<std::shared_ptr<FrameProfileDataInfo>> frames_;
    std::vector<ImageBufferObject> images_;
    std::vector<SystemRealTimeInfo> systems_;
    std::vector<staticstics::TraceStatusInfo> tracks_;
    std::vector<std::vector<std::pair<std::string, size_t>>> states_;
    std::vector<std::shared_ptr<staticstics::ToolsStatusInfo>> statistics_;
    std::vector<std::shared_ptr<std::string>> clouds_;
    std::vector<std::shared_ptr<FramePeriodInfo>> periods_;
    // Holds 1 for running, 0 for stopped and -1 for an unreadable state, in order of arrival.
    std::vector<int> published_run_states_;
};

TEST_F(PublicationsWithVek, ProfilesImagesStatusResultsAndCloudsArrive) {
    ASSERT_TRUE(Run(Make<ProjectGetCmd>(ProjectGetCmd::kGuid))) << vek_.Log();
    // The project request names the current job; a switch to it starts the job afresh.
    const std::string currentJob = scope_->models.project_image["cur_job"]["job"]["guid"].asString();
    ASSERT_FALSE(currentJob.empty()) << utility::JsonToStdString(scope_->models.project_image);
    auto manage = Make<JobManageCmd>(JobManageCmd::kGuid);
    manage->SetJobType(JobManageCmd::kSwitch);
    manage->SetJobInfo(currentJob);
    ASSERT_TRUE(Run(manage)) << vek_.Log();
    ASSERT_TRUE(scope_->models.project_image["cur_job"].isObject())
        << utility::JsonToStdString(scope_->models.project_image).substr(0, 2000);
    // A switch stops live play; the head runs again, and says so by itself too.
    ASSERT_TRUE(SwitchLivePlayAndSeeItPublished(true))
        << ::testing::PrintToString(published_run_states_) << "\n"
        << vek_.Log();
    // Drops what arrived before the restart was confirmed, so the tally starts with frames of the
    // running head.
    frames_.clear();

    // Profile scan while the job is idle: profiles at the plates' heights and the system status.
    HeightTally heights;
    // Lives outside the condition, which is evaluated many times: each poll continues at the first
    // frame not yet tallied, so no frame is counted twice.
    std::size_t read = 0;
    ASSERT_TRUE(Until([&] {
        for (; read < frames_.size(); ++read) {
            const FrameProfileDataInfo& frame = *frames_[read];
            for (const auto& source : frame.src_profiles) {
                if (source.profile) {
                    heights.Add(*source.profile);
                }
            }
            // The source profiles and the top and bottom profiles all go into one tally, so each
            // kind a frame carries must agree with the scene.
            for (const auto* group : {&frame.top_profile, &frame.bottom_profile}) {
                for (const auto& profile : group->profiles) {
                    if (profile) {
                        heights.Add(*profile);
                    }
                }
            }
        }
        return read >= 10 && systems_.size() >= 2;
    })) << read
        << " frames, " << systems_.size() << " status reports\n"
        << vek_.Log();
    // Demands more than 100 matching plate points per frame on average, so over 1000 for 10
    // frames. It also guards the ratio below, which would hold with nothing checked, as 0 is not
    // less than 0.
    EXPECT_GT(heights.on_plates, read * 100) << heights.Describe();
    // Two percent of the points may miss: of 1000 checked, at least 980 must match.
    EXPECT_GE(static_cast<double>(heights.matching), 0.98 * static_cast<double>(heights.checked))
        << heights.Describe();
    for (const SystemRealTimeInfo& system : systems_) {
        EXPECT_GE(system.cpu_usage, 0.0f);
        EXPECT_LE(system.cpu_usage, 100.0f);
    }

    // A tool in the job, shown: measuring sends its outputs and the job's result states.
    const Json::Value catalogue = scope_->models.project_image["tools"];
    const std::vector<std::string> kinds = testing::ToolKindGuids(catalogue);
    ASSERT_FALSE(kinds.empty());
    auto add = Make<AddToolCmd>(AddToolCmd::kGuid);
    add->SetToolKindGuid(kinds.front());
    ASSERT_TRUE(Run(add)) << vek_.Log();
    const Json::Value* tool = nullptr;
    // Held in a std::function so that it can call itself. Once tool is set, both branches are
    // closed, so the first tool found in depth-first order stays.
    std::function<void(const Json::Value&)> findTool = [&](const Json::Value& value) {
        if (tool == nullptr && value.isObject() && value["run_time_guid"].isString() &&
            value.isMember("output_parameters")) {
            tool = &value;
        } else if (tool == nullptr && (value.isObject() || value.isArray())) {
            for (const Json::Value& element : value) {
                findTool(element);
            }
        }
    };
    // A copy on purpose: tool points into it and is still read in the statistics part, after
    // further commands have run.
    const Json::Value job = scope_->models.job_document;
    findTool(job);
    ASSERT_NE(tool, nullptr) << utility::JsonToStdString(job).substr(0, 2000);
    const std::string toolGuid = (*tool)["run_time_guid"].asString();
    auto active = Make<NotifyJobActiveToolRunTimeGuidCmd>(NotifyJobActiveToolRunTimeGuidCmd::kGuid);
    active->SetActiveToolRunTimeGuid(toolGuid);
    ASSERT_TRUE(Run(active)) << vek_.Log();
    ASSERT_TRUE(SetJobState(1)) << vek_.Log();
    const auto statesOfTheTool = [&] {
        // Any earlier entry suffices, so the tool need not be in the latest result states.
        for (const auto& states : states_) {
            for (const auto& [guid, state] : states) {
                if (guid == toolGuid) {
                    return true;
                }
            }
        }
        return false;
    };
    // Waits for two separate routes, the result states through the hub and the outputs through the
    // editors. A timeout is not fatal, so the statistics part still runs.
    EXPECT_TRUE(Until([&] { return statesOfTheTool() && !editors_->applied.empty(); }))
        << states_.size() << " result states, " << editors_->applied.size() << " outputs\n"
        << vek_.Log();

    // Statistics: one record per tool with its outputs, the passes growing;
    // the pipeline counters grow too.
    ASSERT_TRUE(SetJobState(2)) << vek_.Log();
    // These counts are also the indexes of the first reports still to come. Later comparisons
    // start there and leave out reports from the previous job state.
    const std::size_t statisticsBefore = statistics_.size();
    const std::size_t tracksBefore = tracks_.size();
    // Adds up the passes over all tools and outputs, so one growing output is enough to show
    // progress.
    const auto passes = [](const staticstics::ToolsStatusInfo& info) {
        std::uint64_t sum = 0;
        for (const auto& record : info.tools) {
            for (const auto& output : record->output_parameters) {
                sum += Passes(*output);
            }
        }
        return sum;
    };
    ASSERT_TRUE(Until([&] {
        // The size checks come first and guard the indexing after them. With 3 reports before, the
        // wait needs 5 and compares the latest with the one at index 3.
        return statistics_.size() >= statisticsBefore + 2 && tracks_.size() >= tracksBefore + 2 &&
               passes(*statistics_.back()) > passes(*statistics_[statisticsBefore]);
    })) << statistics_.size() - statisticsBefore
        << " statistics, " << tracks_.size() - tracksBefore << " pipeline reports\n"
        << vek_.Log();
    const staticstics::ToolsStatusInfo& last = *statistics_.back();
    ASSERT_EQ(last.tools.size(), 1u);
    EXPECT_EQ(last.tools[0]->tool_runtime_guid, toolGuid);
    // The statistics must list as many outputs as the tool has in the job document copied earlier.
    EXPECT_EQ(last.tools[0]->output_parameters.size(), (*tool)["output_parameters"].size());
    std::uint64_t firstSum = 0;
    std::uint64_t lastSum = 0;
    // The counters are summed because not each of them has to advance between two reports; growth
    // of the total is enough.
    for (std::size_t i = 0; i < staticstics::TraceStatusInfo::kCounterCount; ++i) {
        firstSum += tracks_[tracksBefore].counters[i];
        lastSum += tracks_.back().counters[i];
    }
    EXPECT_GT(lastSum, firstSum);

    ASSERT_TRUE(SetJobState(0)) << vek_.Log();
    // Point clouds with their scan progress.
    ASSERT_TRUE(SetScanMode(2)) << vek_.Log();
    // Taken after the mode switch, so the awaited cloud is one that arrives once the switch has
    // completed.
    const std::size_t cloudsBefore = clouds_.size();
    ASSERT_TRUE(Until([&] {
        // The progress report needs a positive row count, and the emptiness check keeps back()
        // from being called on an empty vector.
        return clouds_.size() > cloudsBefore && !periods_.empty() && periods_.back()->max_row > 0;
    })) << vek_.Log();
    EXPECT_FALSE(clouds_.back()->empty());

    // Video: the camera's images, whose light points lie on the bright laser line.
    const std::size_t imagesBefore = images_.size();
    ASSERT_TRUE(SetScanMode(0)) << vek_.Log();
    scope_->models.trace->Clear();
    // Two images beyond the earlier count are required, and the last one is examined. The trace
    // was cleared just before, so the events printed on failure belong to the video phase.
    ASSERT_TRUE(Until([&] { return images_.size() > imagesBefore + 1; }))
        << ::testing::PrintToString(scope_->Events()).substr(0, 4000) << "\n"
        << vek_.Log();
    const ImageBufferObject& image = images_.back();
    EXPECT_EQ(image.width, kImageWidth);
    EXPECT_EQ(image.height, kImageHeight);
    ASSERT_EQ(image.bytes_per_pixel, 1u);
    ASSERT_TRUE(image.image_bytes);
    // One byte per pixel makes 1808 * 948 = 1713984 bytes. This must stop the test on failure,
    // since the loop below computes offsets from width and height.
    ASSERT_EQ(image.image_bytes->size(), std::size_t{image.width} * image.height);
    // At width 1808 more than 452 light points are needed, so the line has to be seen over a good
    // part of the image.
    ASSERT_GT(image.light_points.size(), image.width / 4);
    double mean = 0;
    for (const std::uint8_t pixel : *image.image_bytes) {
        mean += pixel;
    }
    mean /= static_cast<double>(image.image_bytes->size());
    std::size_t bright = 0;
    for (const LightPoint& point : image.light_points) {
        // Light points have fractional coordinates and are rounded to the nearest pixel. Rounding
        // can step past the border, so the range is asserted before the pixel is read.
        const long column = std::lround(point.x);
        const long row = std::lround(point.y);
        ASSERT_TRUE(column >= 0 && column < long(image.width) && row >= 0 && row < long(image.height))
            << point.x << ", " << point.y;
        // The threshold follows the image's own brightness: with a mean of 5 a pixel must exceed
        // 40. The fixed 20 keeps a nearly black image from passing on noise. The comparison adds 1
        // or 0.
        bright += (*image.image_bytes)[std::size_t(row) * image.width + std::size_t(column)] > 4 * mean + 20;
    }
    // Nine in ten points must be bright, in integer arithmetic that rounds down: 455 points need
    // 409.
    EXPECT_GE(bright, image.light_points.size() * 9 / 10) << "mean " << mean;

    // A stop publishes the stopped state once.
    EXPECT_TRUE(SwitchLivePlayAndSeeItPublished(false))
        << ::testing::PrintToString(published_run_states_) << "\n"
        << vek_.Log();
}

}  // namespace
}  // namespace Quorvane::command
