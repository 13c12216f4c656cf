#pragma once

#include <cstdint>
#include <string>

namespace Quorvane {
struct PlayData;
namespace setting {
struct PlayStateSetting;
}

// The play state as it travels from module to module: the same thirteen
// fields as the core settings' play-state block and the play-back machine's
// records, always copied whole.
struct PlayStateRecordFields {
    bool count_enabled = false;
    std::uint32_t frame_count = 0;
    bool index_enabled = false;
    std::uint32_t frame_index = 0;
    bool play_enabled = true;
    bool running = false;
    bool step_enabled = true;
    bool step_requested = false;
    bool back_enabled = true;
    std::uint8_t back_state = 3;
    bool playback_enabled = true;
    std::uint8_t playback_on = 0;
    std::uint8_t event_code = 0;
};

namespace route {

PlayStateRecordFields PlayRecordFromSettings(const setting::PlayStateSetting& play);
void PlayRecordToSettings(const PlayStateRecordFields& record, setting::PlayStateSetting& play);
PlayStateRecordFields PlayRecordFromPlayData(const PlayData& data);
PlayData PlayRecordToPlayData(const PlayStateRecordFields& record);

// Copies the play-back machine's current record into the core settings'
// play-state block; false, with nothing changed, when either does not run.
// Runs in the core module.
bool CopyPublishedPlayRecordToSettings();

// Copies the play-back machine's current record into the core settings and
// writes the play-state model as JSON text: what a reply about the play
// state carries. Empty, with the reason in failure, when the play-back
// modules do not run. Runs in the core module.
std::string PublishedPlayStateModelText(std::string& failure);

}  // namespace route
}  // namespace Quorvane
