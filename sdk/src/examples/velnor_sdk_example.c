/* A customer program in C: connects to one sensor, starts scanning, sets
 * scan mode and trigger source, triggers once by software, takes profiles,
 * checks each buffer, frees it and disconnects.
 * Arguments: sensor address, control port, data port, notify port, and
 * "controls-only" to stop after the confirmed software trigger. */
#include <string.h>
#include "velnor_sdk.h"

#include <stdio.h>
#include <stdlib.h>

/* The FlatBuffers verifier over a profile list; the number of frames it holds. */
int velnor_example_check_profiles(const void* buffer, size_t length, size_t* frames);

static int expect(int status, const char* what) {
    if (status != VELNOR_SDK_SUCCESS) {
        fprintf(stderr, "%s failed: %d\n", what, status);
        return 0;
    }
    return 1;
}

/* A command function's 0 only says the command was queued: this waits for
 * the sensor's result of its kind. */
static int confirmed(int id, velnor_cmd_kind kind, const char* what) {
    bool success = false;
    const int status = try_get_cmd_vek_notify_state_by_id(id, kind, &success, 20000000);
    if (status != VELNOR_SDK_SUCCESS || !success) {
        fprintf(stderr, "%s not confirmed: %d\n", what, status);
        return 0;
    }
    return 1;
}

int main(int argc, char** argv) {
    const int controlsOnly = argc == 6 && strcmp(argv[5], "controls-only") == 0;
    if (argc != 5 && !controlsOnly) {
        fprintf(stderr, "usage: %s address control-port data-port notify-port [controls-only]\n", argv[0]);
        return 2;
    }
    const int id = add_client(argv[1], VELNOR_POINT_CLOUD_AS_SENT, (uint16_t)atoi(argv[2]),
                              (uint16_t)atoi(argv[3]), (uint16_t)atoi(argv[4]));
    if (id <= 0) {
        fprintf(stderr, "add_client failed: %d\n", id);
        return 1;
    }
    bool connected = false;
    int ok = expect(wait_connected(id, 20, &connected), "wait_connected") && connected;
    ok = ok && expect(start_scan_by_id(id), "start_scan") &&
         confirmed(id, VELNOR_CMD_PLAY_STATE, "start_scan");
    ok = ok && expect(set_scan_mode_by_id(id, 1), "set_scan_mode") &&
         confirmed(id, VELNOR_CMD_SCAN_MODE, "set_scan_mode");
    ok = ok && expect(set_trigger_source_by_id(id, 3), "set_trigger_source") &&
         confirmed(id, VELNOR_CMD_TRIGGER_SOURCE, "set_trigger_source");
    ok = ok && expect(vek_soft_trigger_by_id(id), "vek_soft_trigger") &&
         confirmed(id, VELNOR_CMD_SOFT_TRIGGER, "vek_soft_trigger");

    size_t frames = 0;
    for (int attempt = 0; ok && !controlsOnly && frames == 0 && attempt < 20; ++attempt) {
        void* buffer = NULL;
        size_t length = 0;
        ok = expect(try_get_profile_data_by_id(id, 1000000, &buffer, &length), "try_get_profile_data");
        if (ok && buffer != NULL) {
            ok = velnor_example_check_profiles(buffer, length, &frames);
            if (!ok) {
                fprintf(stderr, "profile buffer does not verify\n");
            }
        }
        free_data_memory(buffer);
    }
    ok = ok && (controlsOnly || frames > 0);
    ok = expect(remove_client(id), "remove_client") && ok;
    printf("profiles frames=%zu %s\n", frames, ok ? "ok" : "failed");
    return ok ? 0 : 1;
}
