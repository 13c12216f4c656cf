#include "CommonLib/protocol/ProfinetUtility.h"

#include <cstdio>
#include <cstring>
#include <optional>

namespace Quorvane::outpro {

std::unique_ptr<ProfinetUtility::app_data_t> ProfinetUtility::app_state;

namespace {

struct SubmoduleInfo {
    std::uint32_t id;
    const char* name;
    PnetStack::Dir direction;
    std::uint16_t input;
    std::uint16_t output;
};

// app_gsdml_submodules.
constexpr SubmoduleInfo kSubmodules[] = {
    {0x0001, "DAP Identity 1", PnetStack::kNoIo, 0, 0}, {0x8000, "DAP Interface 1", PnetStack::kNoIo, 0, 0},
    {0x8001, "DAP Port 1", PnetStack::kNoIo, 0, 0},     {0x8002, "DAP Port 2", PnetStack::kNoIo, 0, 0},
    {0x8003, "DAP Port 3", PnetStack::kNoIo, 0, 0},     {0x8004, "DAP Port 4", PnetStack::kNoIo, 0, 0},
};

std::optional<SubmoduleInfo> FindSubmodule(std::uint32_t id) {
    for (const SubmoduleInfo& info : kSubmodules) {
        if (info.id == id) {
            return info;
        }
    }
    for (const ProfinetUtility::IoModule& module : ProfinetUtility::kIoModules) {
        if (module.submodule_id == id) {
            return SubmoduleInfo{id, module.submodule_name,
                                 module.output_length > 0 ? PnetStack::kOutput : PnetStack::kInput,
                                 module.input_length, module.output_length};
        }
    }
    return std::nullopt;
}

void Say(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

}  // namespace

void PnetEventFlags::Set(std::uint32_t bits) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        bits_ |= bits;
    }
    changed_.notify_all();
}

void PnetEventFlags::Clear(std::uint32_t bits) {
    std::lock_guard<std::mutex> lock(mutex_);
    bits_ &= ~bits;
}

std::uint32_t PnetEventFlags::Wait(std::uint32_t mask, std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, wait, [&] { return (bits_ & mask) != 0; });
    return bits_ & mask;
}

std::uint32_t PnetEventFlags::Wait(std::uint32_t mask) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return (bits_ & mask) != 0; });
    return bits_ & mask;
}

const char* ProfinetUtility::ModuleName(std::uint32_t moduleId) {
    if (moduleId == kDapModule) {
        return "DAP 1";
    }
    for (const IoModule& module : kIoModules) {
        if (module.module_id == moduleId) {
            return module.module_name;
        }
    }
    return "unknown";
}

void ProfinetUtility::app_pnet_cfg_init_default(pnet_cfg& cfg) {
    cfg = pnet_cfg{};
    cfg.tick_us = 32000;
    cfg.device_vendor = kVendorId;
    cfg.device_id = kDeviceId;
    cfg.oem_vendor = 0xCAFE;
    cfg.oem_device = 0xEE01;
    cfg.product_name = "Tarnel Technologies";
    cfg.min_device_interval = kMinDeviceInterval;
    cfg.interface_name = "eth0";
}

ProfinetUtility::app_data_t* ProfinetUtility::app_init(const pnet_cfg& cfg,
                                                       std::shared_ptr<PnetFrameLink> link) {
    app_state = std::make_unique<app_data_t>();
    app_data_t& app = *app_state;
    app.alarm_allowed = true;
    app.main_arep = kNoArep;
    app.cfg = &cfg;
    if (!link) {
        app_state.reset();
        return nullptr;
    }
    PnetStack::Config config;
    config.station_name = cfg.station_name;
    config.product_name = cfg.product_name;
    config.vendor_id = cfg.device_vendor;
    config.device_id = cfg.device_id;
    config.ip = cfg.ip;
    config.netmask = cfg.netmask;
    config.gateway = cfg.gateway;
    config.min_device_interval = cfg.min_device_interval;
    config.tick_units = cfg.tick_us * 32 / 1000;  // 31.25 us units
    config.im0.vendor_id = static_cast<std::uint16_t>(cfg.im.vendor[0] << 8 | cfg.im.vendor[1]);
    config.im0.order_id = cfg.im.order_id;
    config.im0.serial_number = cfg.im.serial_number;
    config.im0.hardware_revision = cfg.im.hardware_revision;
    config.im0.software_prefix = cfg.im.software_prefix;
    config.im0.software_revision = cfg.im.software_revision;
    config.im0.revision_counter = cfg.im.revision_counter;
    config.im0.profile_id = cfg.im.profile_id;
    config.im0.profile_specific_type = cfg.im.profile_specific_type;
    config.im0.version = cfg.im.version;
    config.im0.supported = cfg.im.supported;
    config.im123 = {cfg.im.tag_function, cfg.im.tag_location, cfg.im.date, cfg.im.descriptor};
    config.im_changed = cfg.im_changed;
    PnetStack::Callbacks callbacks;
    callbacks.state_ind = [&app](std::uint32_t arep, std::uint32_t event) {
        return app_state_ind(app, arep, event);
    };
    callbacks.connect_ind = [](std::uint32_t) {
        Say("PLC connect indication.");
        return 0;
    };
    // The events the application only names.
    const auto naming = [](const char* line) {
        return [line](auto...) {
            Say(line);
            return 0;
        };
    };
    callbacks.release_ind = naming("Profinet: Enter 'app_release_ind'.");
    callbacks.dcontrol_ind = naming("Profinet: Enter 'app_dcontrol_ind'.");
    callbacks.ccontrol_cnf = naming("Profinet: Enter 'app_ccontrol_cnf'.");
    callbacks.new_data_status_ind = naming("Profinet: Enter 'app_new_data_status_ind'.");
    callbacks.alarm_ack_cnf = naming("Profinet: Enter 'app_alarm_ack_cnf'.");
    callbacks.exp_module_ind = [&app](std::uint32_t api, std::uint16_t slot, std::uint32_t moduleId) {
        return app_exp_module_ind(app, api, slot, moduleId);
    };
    callbacks.exp_submodule_ind = [&app](std::uint32_t api, std::uint16_t slot, std::uint16_t subslot,
                                         std::uint32_t moduleId, std::uint32_t submoduleId) {
        return app_exp_submodule_ind(app, api, slot, subslot, moduleId, submoduleId);
    };
    callbacks.write_ind = [&app](std::uint32_t, std::uint16_t slot, std::uint16_t subslot, std::uint16_t,
                                 const std::uint8_t* data, std::uint16_t length) {
        return app_write_ind(app, slot, subslot, data, length);
    };
    callbacks.read_ind = [&app](std::uint32_t, std::uint16_t slot, std::uint16_t subslot, std::uint16_t,
                                std::uint8_t* data, std::uint16_t& length) {
        return app_read_ind(app, slot, subslot, data, length);
    };
    callbacks.alarm_ind = [&app](std::uint32_t, const std::array<std::uint32_t, 4>& arg) {
        return app_alarm_ind(app, arg);
    };
    callbacks.alarm_cnf = [&app](std::uint32_t) { return app_alarm_cnf(app); };
    callbacks.station_name_ind = cfg.station_name_ind;
    app.net = std::make_unique<PnetStack>(std::move(config), std::move(callbacks), std::move(link));
    return &app;
}

void ProfinetUtility::app_exit() {
    app_state.reset();
}

int ProfinetUtility::app_state_ind(app_data_t& app, std::uint32_t arep, std::uint32_t event) {
    Say("[INFO] Profinet: Enter 'app_state_ind'.");
    if (event == PnetStack::kAbort) {
        // At once: a new connection noted in the same round of events is not
        // undone when the worker gets to the abort.
        if (arep == app.main_arep) {
            app.main_arep = kNoArep;
        }
        app.event_flags.Set(kEventAbort);
    } else if (event == PnetStack::kPrmEnd) {
        app.main_arep = arep;
        app_set_initial_data_and_ioxs(app);
        app.net->SetProviderState(true);
        app.arep_for_appl_ready = arep;
        app.event_flags.Set(kEventReadyForData);
    }
    return 0;
}

int ProfinetUtility::app_exp_module_ind(app_data_t& app, std::uint32_t api, std::uint16_t slot,
                                        std::uint32_t moduleId) {
    std::printf("Profinet: Enter 'app_exp_module_ind'. %s\n", ModuleName(moduleId));
    if (slot >= kMaxSlots) {
        return -1;
    }
    app.net->PullModule(api, slot);
    const int result = app.net->PlugModule(api, slot, moduleId);
    if (result != 0) {
        return result;
    }
    SlotEntry& entry = app.slots[slot];
    entry = SlotEntry{};
    entry.in_use = true;
    entry.module_id = moduleId;
    entry.name = ModuleName(moduleId);
    return 0;
}

int ProfinetUtility::app_exp_submodule_ind(app_data_t& app, std::uint32_t api, std::uint16_t slot,
                                           std::uint16_t subslot, std::uint32_t moduleId,
                                           std::uint32_t submoduleId) {
    Say("Submodule plug indication.");
    const std::optional<SubmoduleInfo> info = FindSubmodule(submoduleId);
    // The controller's slot number indexes our table.
    if (!info || slot >= kMaxSlots) {
        return -1;
    }
    std::printf("Pull old submodule. API: %u Slot: %u Subslot: %u\n", api, slot, subslot);
    if (app.net->PullSubmodule(api, slot, subslot) != 0) {
        std::printf("Plug submodule.API: %u Slot: %u Module ID: %u Subslot: %u Submodule ID: %u\n", api, slot,
                    moduleId, subslot, submoduleId);
    }
    const int result = app.net->PlugSubmodule(api, slot, subslot, moduleId, submoduleId, info->direction,
                                              info->input, info->output);
    if (result != 0) {
        return result;
    }
    for (SubslotEntry& entry : app.slots[slot].subslots) {
        if (!entry.in_use) {
            entry = SubslotEntry{true, slot, subslot, submoduleId, info->name, info->input, info->output, 0};
            break;
        }
    }
    return 0;
}

void ProfinetUtility::app_plug_dap(app_data_t& app, std::uint16_t numberOfPorts) {
    Say("Plug DAP module and its submodules");
    app.net->PullModule(0, 0);
    app.net->PlugModule(0, 0, 1);
    app.slots[0] = SlotEntry{};
    app.slots[0].in_use = true;
    app.slots[0].module_id = 1;
    app.slots[0].name = "DAP 1";
    app_exp_submodule_ind(app, 0, 0, 1, 1, 0x0001);
    app_exp_submodule_ind(app, 0, 0, 0x8000, 1, 0x8000);
    app_exp_submodule_ind(app, 0, 0, 0x8001, 1, 0x8001);
    for (std::uint16_t port = 2; port <= 4 && port <= numberOfPorts; ++port) {
        app_exp_submodule_ind(app, 0, 0, static_cast<std::uint16_t>(0x8000 + port), 1, 0x8000U + port);
    }
}

void ProfinetUtility::app_set_initial_data_and_ioxs(app_data_t& app) {
    for (const SlotEntry& slot : app.slots) {
        for (const SubslotEntry& sub : slot.subslots) {
            if (!sub.in_use) {
                continue;
            }
            if (sub.input_length > 0 || (sub.input_length == 0 && sub.output_length == 0)) {
                const std::uint8_t* data = nullptr;
                std::uint16_t length = 0;
                std::uint8_t iops = PnetStack::kIoxsGood;
                if (sub.submodule_id == kMeasurementInput) {
                    data = app.measurement_input.data();
                    length = static_cast<std::uint16_t>(app.measurement_input.size());
                } else if (sub.submodule_id == kStampInput) {
                    data = app.stamp_input.data();
                    length = static_cast<std::uint16_t>(app.stamp_input.size());
                } else if (sub.input_length > 0) {
                    iops = PnetStack::kIoxsBad;
                }
                if (app.net->InputSetDataAndIops(sub.slot, sub.subslot, data, length, iops) != 0) {
                    Say("pnet_input_set_data_and_iops");
                }
            }
            if (sub.output_length > 0 &&
                app.net->OutputSetIocs(sub.slot, sub.subslot, PnetStack::kIoxsGood) != 0) {
                Say("pnet_output_set_iocs");
            }
        }
    }
}

int ProfinetUtility::app_write_ind(app_data_t& app, std::uint16_t slot, std::uint16_t subslot,
                                   const std::uint8_t* data, std::uint16_t length) {
    Say("Profinet: Enter 'app_write_ind'.");
    if (slot == 1 && subslot == 1 && length == app.control_output.size()) {
        std::memcpy(app.control_output.data(), data, length);
    }
    return 0;
}

int ProfinetUtility::app_read_ind(app_data_t& app, std::uint16_t slot, std::uint16_t subslot,
                                  std::uint8_t* data, std::uint16_t& length) {
    Say("Profinet: Enter 'app_read_ind'.");
    if (slot == 2 && subslot == 1 && length == app.measurement_input.size()) {
        std::memcpy(data, app.measurement_input.data(), length);
    } else if (slot == 3 && subslot == 1 && length == app.stamp_input.size()) {
        std::memcpy(data, app.stamp_input.data(), length);
    }
    return 0;
}

int ProfinetUtility::app_alarm_ind(app_data_t& app, const std::array<std::uint32_t, 4>& arg) {
    Say("Profinet: Enter 'app_alarm_ind'.");
    app.alarm_arg = arg;
    app.event_flags.Set(kEventAlarm);
    return 0;
}

int ProfinetUtility::app_alarm_cnf(app_data_t& app) {
    app.alarm_allowed = true;
    return 0;
}

void ProfinetUtility::app_handle_send_application_ready(app_data_t& app, std::uint32_t arep) {
    Say("Profinet: Enter 'app_handle_send_application_ready'.");
    if (app.net->ApplicationReady(arep) != 0) {
        Say("Error returned when application telling that it is ready for data. Have you set IOCS or IOPS "
            "for all "
            "subslots?");
    }
}

void ProfinetUtility::app_handle_send_alarm_ack(app_data_t& app, std::uint32_t arep) {
    const int result = app.net->AlarmSendAck(arep, app.alarm_arg);
    if (result == 0) {
        Say("Alarm ACK sent");
    } else {
        std::printf("%d\n", result);
    }
}

}  // namespace Quorvane::outpro
