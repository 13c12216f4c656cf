package velnor.sdk;

/** The native methods of the velnor_sdk library. */
public final class SdkInternal {
    static {
        try {
            System.loadLibrary("velnor_sdk");
        } catch (UnsatisfiedLinkError releaseMissing) {
            // A debug build of the library carries the "-d" suffix.
            System.loadLibrary("velnor_sdk-d");
        }
    }

    private SdkInternal() {}

    public static native int AddClient(String ip, int pointCloudOption, int controlPort, int dataPort, int notifyPort);
    public static native int RemoveClient(int id);
    public static native int ClearAllClients();
    public static native int WaitClientConnected(int id, int seconds, long[] out);
    public static native int GetConnectState(int id, long[] out);
    public static native int ReconnectToServer(int id);
    public static native int VekSoftTrigger(int id);
    public static native int RebootSensor(int id);
    public static native int FramePeriodStart(int id);
    public static native int FramePeriodStop(int id);
    public static native int StartScan(int id);
    public static native int StopScan(int id);
    public static native int SwitchJobByIndex(int id, int index);
    public static native int SetCameraExposure(int id, int exposure);
    public static native int SetLaserState(int id, int state);
    public static native int TriggerIoLevelSignal(int id, int level);
    public static native int SetPointCloudLength(int id, double length);
    public static native int SetExtTrigger(int id, int on);
    public static native int SetScanMode(int id, int mode);
    public static native int SetScanFps(int id, float rate);
    public static native int SetTriggerSource(int id, int source);
    public static native int SetScanRoi(int id, int selector, double roi0, double roi1, double roi2, double roi3);
    public static native int TryGetCmdVekNotifyState(int id, int kind, int timeout, int[] out);
    public static native byte[] TryGetProfile(int id, int timeout, int[] status);
    public static native byte[] TryGetPointCloud(int id, int timeout, int[] status);
    public static native byte[] TryGetImage(int id, int timeout, int[] status);
    public static native byte[] GetVersion();
    public static native boolean IsInvalidFloatValueInPointCloud(double value);
    public static native boolean IsInvalidUint16ValueInPointCloud(char value);
    public static native boolean IsInvalidValueInProfile(double value);
}
