// The native methods of the Java class velnor.sdk.SdkInternal: each forwards
// to one C function of the multi-client family.

#include "velnor_sdk.h"

#include <jni.h>

#include <cstdint>

namespace {

void StoreLongs(JNIEnv* env, jlongArray out, jlong first, jlong second) {
    const jlong values[2] = {first, second};
    env->SetLongArrayRegion(out, 0, 2, values);
}

void StoreInt(JNIEnv* env, jintArray out, jint value) {
    env->SetIntArrayRegion(out, 0, 1, &value);
}

// Hands a C buffer to Java as a byte array and frees it.
jbyteArray ToJava(JNIEnv* env, int status, void* buffer, std::size_t length) {
    if (status != VELNOR_SDK_SUCCESS || buffer == nullptr || length == 0) {
        free_data_memory(buffer);
        return nullptr;
    }
    jbyteArray array = env->NewByteArray(static_cast<jsize>(length));
    if (array != nullptr) {
        env->SetByteArrayRegion(array, 0, static_cast<jsize>(length), static_cast<const jbyte*>(buffer));
    }
    free_data_memory(buffer);
    return array;
}

template <class Function>
jbyteArray DataCall(JNIEnv* env, jint id, jint timeout, jintArray status, Function function) {
    void* buffer = nullptr;
    std::size_t length = 0;
    const int result = function(id, static_cast<int>(timeout), &buffer, &length);
    StoreInt(env, status, result);
    return ToJava(env, result, buffer, length);
}

// The flag counts only when the call that stored it succeeded.
jboolean Flag(int status, bool value) {
    return status == VELNOR_SDK_SUCCESS && value ? JNI_TRUE : JNI_FALSE;
}

}  // namespace

#define VELNOR_JNI(type, name) JNIEXPORT type JNICALL Java_velnor_sdk_SdkInternal_##name

extern "C" {

VELNOR_JNI(jint, AddClient)
(JNIEnv* env, jclass, jstring ip, jint option, jint control, jint data, jint notify) {
    if (ip == nullptr) {
        return -1;
    }
    const char* text = env->GetStringUTFChars(ip, nullptr);
    if (text == nullptr) {
        return -2;
    }
    const int result = add_client(text, option, static_cast<std::uint16_t>(control),
                                  static_cast<std::uint16_t>(data), static_cast<std::uint16_t>(notify));
    env->ReleaseStringUTFChars(ip, text);
    return result;
}

VELNOR_JNI(jint, RemoveClient)(JNIEnv*, jclass, jint id) {
    return remove_client(id);
}
VELNOR_JNI(jint, ClearAllClients)(JNIEnv*, jclass) {
    return clear_clients();
}

VELNOR_JNI(jint, WaitClientConnected)(JNIEnv* env, jclass, jint id, jint seconds, jlongArray out) {
    bool connected = false;
    const int result = wait_connected(id, static_cast<std::uint8_t>(seconds), &connected);
    StoreLongs(env, out, connected ? 1 : 0, 0);
    return result;
}

VELNOR_JNI(jint, GetConnectState)(JNIEnv* env, jclass, jint id, jlongArray out) {
    bool connected = false;
    std::size_t bits = 0;
    const int result = get_connect_state_by_id(id, &connected, &bits);
    StoreLongs(env, out, connected ? 1 : 0, static_cast<jlong>(bits));
    return result;
}

VELNOR_JNI(jint, ReconnectToServer)(JNIEnv*, jclass, jint id) {
    return reconnect_to_server_by_id(id);
}
VELNOR_JNI(jint, VekSoftTrigger)(JNIEnv*, jclass, jint id) {
    return vek_soft_trigger_by_id(id);
}
VELNOR_JNI(jint, RebootSensor)(JNIEnv*, jclass, jint id) {
    return reboot_sensor_by_id(id);
}
VELNOR_JNI(jint, FramePeriodStart)(JNIEnv*, jclass, jint id) {
    return frame_period_start_by_id(id);
}
VELNOR_JNI(jint, FramePeriodStop)(JNIEnv*, jclass, jint id) {
    return frame_period_end_by_id(id);
}
VELNOR_JNI(jint, StartScan)(JNIEnv*, jclass, jint id) {
    return start_scan_by_id(id);
}
VELNOR_JNI(jint, StopScan)(JNIEnv*, jclass, jint id) {
    return stop_scan_by_id(id);
}
VELNOR_JNI(jint, SwitchJobByIndex)(JNIEnv*, jclass, jint id, jint index) {
    return switch_job_by_index_by_id(id, static_cast<std::uint64_t>(static_cast<std::int64_t>(index)));
}
VELNOR_JNI(jint, SetCameraExposure)(JNIEnv*, jclass, jint id, jint exposure) {
    return set_camera_exposure_by_id(id, static_cast<std::uint32_t>(exposure));
}
VELNOR_JNI(jint, SetLaserState)(JNIEnv*, jclass, jint id, jint state) {
    return set_laser_state_by_id(id, static_cast<std::uint8_t>(state));
}
VELNOR_JNI(jint, TriggerIoLevelSignal)(JNIEnv*, jclass, jint id, jint level) {
    return trigger_io_level_signal_by_id(id, static_cast<std::uint8_t>(level));
}
VELNOR_JNI(jint, SetPointCloudLength)(JNIEnv*, jclass, jint id, jdouble length) {
    return set_point_cloud_length_by_id(id, length);
}
VELNOR_JNI(jint, SetExtTrigger)(JNIEnv*, jclass, jint id, jint on) {
    return set_ext_trigger_by_id(id, on);
}
VELNOR_JNI(jint, SetScanMode)(JNIEnv*, jclass, jint id, jint mode) {
    return set_scan_mode_by_id(id, mode);
}
VELNOR_JNI(jint, SetScanFps)(JNIEnv*, jclass, jint id, jfloat rate) {
    return set_scan_fps_by_id(id, rate);
}
VELNOR_JNI(jint, SetTriggerSource)(JNIEnv*, jclass, jint id, jint source) {
    return set_trigger_source_by_id(id, source);
}
VELNOR_JNI(jint, SetScanRoi)
(JNIEnv*, jclass, jint id, jint selector, jdouble roi0, jdouble roi1, jdouble roi2, jdouble roi3) {
    return set_scan_roi_by_id(id, selector, roi0, roi1, roi2, roi3);
}

VELNOR_JNI(jint, TryGetCmdVekNotifyState)
(JNIEnv* env, jclass, jint id, jint kind, jint timeout, jintArray out) {
    bool success = false;
    const int result =
        try_get_cmd_vek_notify_state_by_id(id, kind, &success, static_cast<std::int64_t>(timeout));
    StoreInt(env, out, success ? 1 : 0);
    return result;
}

VELNOR_JNI(jbyteArray, TryGetProfile)(JNIEnv* env, jclass, jint id, jint timeout, jintArray status) {
    return DataCall(env, id, timeout, status, try_get_profile_data_by_id);
}
VELNOR_JNI(jbyteArray, TryGetPointCloud)(JNIEnv* env, jclass, jint id, jint timeout, jintArray status) {
    return DataCall(env, id, timeout, status, try_get_point_cloud_data_by_id);
}
VELNOR_JNI(jbyteArray, TryGetImage)(JNIEnv* env, jclass, jint id, jint timeout, jintArray status) {
    return DataCall(env, id, timeout, status, try_get_image_data_by_id);
}

VELNOR_JNI(jbyteArray, GetVersion)(JNIEnv* env, jclass) {
    char text[1024];
    std::size_t length = sizeof(text);
    if (get_version(text, &length) != VELNOR_SDK_SUCCESS || length == 0) {
        return nullptr;
    }
    const auto size = static_cast<jsize>(length - 1);
    jbyteArray array = env->NewByteArray(size);
    if (array != nullptr) {
        env->SetByteArrayRegion(array, 0, size, reinterpret_cast<const jbyte*>(text));
    }
    return array;
}

VELNOR_JNI(jboolean, IsInvalidFloatValueInPointCloud)(JNIEnv*, jclass, jdouble value) {
    bool invalid = false;
    const int status = is_invalid_double_value_in_point_cloud(value, &invalid);
    return Flag(status, invalid);
}
VELNOR_JNI(jboolean, IsInvalidUint16ValueInPointCloud)(JNIEnv*, jclass, jchar value) {
    bool invalid = false;
    const int status = is_invalid_uint16_t_value_in_point_cloud(value, &invalid);
    return Flag(status, invalid);
}
VELNOR_JNI(jboolean, IsInvalidValueInProfile)(JNIEnv*, jclass, jdouble value) {
    bool invalid = false;
    const int status = is_invalid_value_in_profile(value, &invalid);
    return Flag(status, invalid);
}

}  // extern "C"
