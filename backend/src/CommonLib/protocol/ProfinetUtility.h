#pragma once

#include "CommonLib/protocol/PnetStack.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace Quorvane::outpro {

// A set of event bits one thread waits on and others raise.
class PnetEventFlags {
public:
    void Set(std::uint32_t bits);
    void Clear(std::uint32_t bits);
    // The raised bits among `mask`, waiting at most `wait` for one.
    std::uint32_t Wait(std::uint32_t mask, std::chrono::milliseconds wait);
    // The raised bits among `mask`, waiting as long as it takes for one.
    std::uint32_t Wait(std::uint32_t mask);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint32_t bits_ = 0;
};

// The application layer the PROFINET device stack calls back: the default
// configuration with the sensor's identity, the plugging of the device
// access point and the three IO modules, their buffers, and the handling of
// state changes, alarms and records. Every callback runs on the stack thread.
class ProfinetUtility {
public:
    static constexpr std::uint32_t kEventReadyForData = 0x0001;
    static constexpr std::uint32_t kEventTimer = 0x0002;
    static constexpr std::uint32_t kEventAlarm = 0x0004;
    static constexpr std::uint32_t kEventAbort = 0x8000;
    static constexpr std::uint32_t kNoArep = 0xFFFFFFFF;
    static constexpr std::uint16_t kControlOutput = 0x130;
    static constexpr std::uint16_t kMeasurementInput = 0x131;
    static constexpr std::uint16_t kStampInput = 0x132;
    static constexpr std::size_t kMaxSlots = 5;  // slot 0 (DAP) to 4
    static constexpr std::uint32_t kDapModule = 1;
    static constexpr std::uint16_t kVendorId = 0xFEED;
    static constexpr std::uint16_t kDeviceId = 0xBEEF;
    static constexpr std::uint32_t kMinDeviceInterval = 1024;  // 32 ms in 31.25 us units

    // The IO modules, each with its one submodule, in the slot the device
    // description places it (the description file is written from this).
    struct IoModule {
        std::uint16_t slot;
        std::uint32_t module_id;
        const char* module_name;
        std::uint32_t submodule_id;
        const char* submodule_name;
        std::uint16_t input_length;
        std::uint16_t output_length;
    };
    static constexpr std::array<IoModule, 3> kIoModules{{
        {1, 48, "Control", kControlOutput, "Control Output", 0, 8},
        {2, 49, "Measurements", kMeasurementInput, "Measurement Input", 300, 0},
        {3, 50, "STAMP", kStampInput, "Stamp Input", 45, 0},
    }};
    static constexpr std::size_t kSubslotsPerSlot = 3;

    struct Identity {
        std::array<std::uint8_t, 2> vendor{0xFE, 0xED};
        std::string order_id = "1";
        std::string serial_number = "007";
        std::uint16_t hardware_revision = 3;
        char software_prefix = 'V';
        std::array<std::uint8_t, 3> software_revision{0, 0, 0};
        std::uint16_t revision_counter = 0;
        std::uint16_t profile_id = 0x1234;
        std::uint16_t profile_specific_type = 0x5678;
        std::array<std::uint8_t, 2> version{1, 1};
        std::uint16_t supported = 0x000E;
        std::string tag_function = "tarnel sensor";
        std::string tag_location = "tarnel sensor";
        std::string date = "2022-03-01 10:03";
        std::string descriptor = "my descriptor";
        std::string signature;
    };

    // The stack configuration (pnet_cfg).
    struct pnet_cfg {
        std::uint32_t tick_us = 0;
        Identity im;
        std::uint16_t device_vendor = 0;
        std::uint16_t device_id = 0;
        std::uint16_t oem_vendor = 0;
        std::uint16_t oem_device = 0;
        std::string station_name;
        std::string product_name;
        std::uint16_t min_device_interval = 0;
        std::string interface_name;
        std::array<std::uint8_t, 4> ip{};
        std::array<std::uint8_t, 4> netmask{};
        std::array<std::uint8_t, 4> gateway{};
        // Called with a new name of station set by DCP.
        std::function<int(const std::string&)> station_name_ind;
        // Called with I&M1 to I&M3 after a controller wrote one; false when
        // they could not be kept.
        std::function<bool(const pnio::Im123&)> im_changed;
    };

    struct SubslotEntry {
        bool in_use = false;
        std::uint16_t slot = 0;
        std::uint16_t subslot = 0;
        std::uint32_t submodule_id = 0;
        std::string name;
        std::uint16_t input_length = 0;
        std::uint16_t output_length = 0;
        std::uint8_t iocs = 0;  // the controller's last consumer status
    };
    struct SlotEntry {
        bool in_use = false;
        std::uint32_t module_id = 0;
        std::string name;
        std::array<SubslotEntry, kSubslotsPerSlot> subslots;
    };

    // app_data_t.
    struct app_data_t {
        std::unique_ptr<PnetStack> net;
        const pnet_cfg* cfg = nullptr;
        std::uint32_t main_arep = kNoArep;
        std::array<SlotEntry, kMaxSlots> slots;
        PnetEventFlags event_flags;
        bool alarm_allowed = true;
        std::array<std::uint32_t, 4> alarm_arg{};
        std::uint32_t arep_for_appl_ready = 0;
        std::array<std::uint8_t, 8> control_output{};
        std::array<std::uint8_t, 300> measurement_input{};
        std::array<std::uint8_t, 45> stamp_input{};
    };

    static void app_pnet_cfg_init_default(pnet_cfg& cfg);
    // The application state with a started stack on `link`; null when the
    // stack cannot start.
    static app_data_t* app_init(const pnet_cfg& cfg, std::shared_ptr<PnetFrameLink> link);
    // Stops the stack and forgets the state.
    static void app_exit();
    static void app_plug_dap(app_data_t& app, std::uint16_t numberOfPorts);
    static void app_handle_send_application_ready(app_data_t& app, std::uint32_t arep);
    static void app_handle_send_alarm_ack(app_data_t& app, std::uint32_t arep);
    static void app_set_initial_data_and_ioxs(app_data_t& app);

    static int app_state_ind(app_data_t& app, std::uint32_t arep, std::uint32_t event);
    static int app_exp_module_ind(app_data_t& app, std::uint32_t api, std::uint16_t slot,
                                  std::uint32_t moduleId);
    static int app_exp_submodule_ind(app_data_t& app, std::uint32_t api, std::uint16_t slot,
                                     std::uint16_t subslot, std::uint32_t moduleId,
                                     std::uint32_t submoduleId);
    static int app_write_ind(app_data_t& app, std::uint16_t slot, std::uint16_t subslot,
                             const std::uint8_t* data, std::uint16_t length);
    static int app_read_ind(app_data_t& app, std::uint16_t slot, std::uint16_t subslot, std::uint8_t* data,
                            std::uint16_t& length);
    static int app_alarm_ind(app_data_t& app, const std::array<std::uint32_t, 4>& arg);
    static int app_alarm_cnf(app_data_t& app);

    static const char* ModuleName(std::uint32_t moduleId);

    // The one application state (app_state); empty before app_init.
    static std::unique_ptr<app_data_t> app_state;
};

}  // namespace Quorvane::outpro
