#pragma once

#include "Quorvane/core/IStateNotify.h"
#include "Quorvane/core/SensorLayoutInfoType.h"

#include <json/value.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace Quorvane::route {

// One answer of the master or of an assist sensor that counted for the
// running round.
struct ControlAnswer {
    enum class From { Master, Assist };
    From from = From::Master;
    std::string device_id;  // assist answers only
    // "ext_str" parsed; null when it was empty or no JSON object.
    Json::Value extension;
    // The master's pause time stamp, when its "ext_str" carried a valid one.
    std::optional<std::uint64_t> master_time_stamp;
    // A later answer of an assist that had already answered in this round
    // (only handed out by a collector whose later answers replace earlier).
    bool repeated = false;
};

// Counts the answers of the master and the assist sensors to the commands a
// control sent under its correlation GUID. A round waits for every enabled
// assist sensor of the layout (a disabled one never answers) and for the
// master only where the layout has one. The master's answer counts once per
// round, naming any command unless the round expects given ones; an
// assist's only when it comes from an awaited sensor. Late and
// foreign answers change nothing; a repeated answer changes nothing either,
// unless the collector was made for exchanges where an assist's later answer
// replaces its earlier one (completion stays as it was). Malformed answer
// texts are passed over without a throw. Used in the hub's handlers only.
class ControlAnswerCollector {
public:
    enum class Repeats { Ignored, ReplaceEarlier };
    explicit ControlAnswerCollector(Repeats repeats = Repeats::Ignored) : repeats_(repeats) {}

    // Starts a round; answers of any earlier round no longer count.
    void Begin(const std::string& correlationGuid, const SensorLayoutInfoType& layout, bool awaitAssists,
               bool awaitMaster);
    // Starts a round that awaits exactly these assist sensors, and the master
    // when asked.
    void BeginFor(const std::string& correlationGuid, const std::set<std::string>& assists, bool awaitMaster);
    // Sends a command text (one command or an array) of this round to the
    // other backends and the master.
    void Send(const std::string& text);
    // The master's answer of the running round counts only when it names one
    // of these commands; any command while the set is empty.
    void ExpectMasterCommands(std::set<std::string> commandGuids) {
        master_commands_ = std::move(commandGuids);
    }
    // No round runs.
    void Stop();

    bool Running() const { return running_; }
    // Every awaited answer came (true while no round runs).
    bool Complete() const;
    // Who has not answered yet, for an error text; empty when nobody.
    std::string Silent() const;

    // The answer that a backend answer notification holds when it counts for
    // this round (the first of its sender, or a later one where later answers
    // replace earlier ones); none otherwise.
    std::optional<ControlAnswer> Take(const IStateNotify& notify);
    // The same for the answer's JSON text.
    std::optional<ControlAnswer> TakeText(const std::string& text);

    // Whether a master is part of the layout (the application settings say).
    static bool LayoutHasMaster();

private:
    Repeats repeats_;
    bool running_ = false;
    std::string correlation_guid_;
    std::set<std::string> master_commands_;
    bool master_awaited_ = false;
    bool master_answered_ = false;
    std::map<std::string, bool> assists_;       // device id -> answered
};

}  // namespace Quorvane::route
