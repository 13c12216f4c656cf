package velnor.sdk;

/** The native methods' answers at their edges; exits non-zero on the first wrong one. */
public final class NativeEdgeCases {
    private static void check(boolean condition, String what) {
        if (!condition) {
            throw new IllegalStateException(what);
        }
    }

    public static void main(String[] args) {
        check(SdkInternal.AddClient(null, 0, 1, 2, 3) == -1, "AddClient with a null address");
        final int[] status = new int[] {7};
        check(SdkInternal.TryGetProfile(99, 0, status) == null && status[0] == -1004, "TryGetProfile of an unknown id");
        final long[] state = new long[] {5, 5};
        check(SdkInternal.GetConnectState(99, state) == -1004 && state[0] == 0 && state[1] == 0,
                "GetConnectState of an unknown id");
        check(SdkInternal.GetVersion().length == 7, "GetVersion length");
        check(SdkInternal.IsInvalidUint16ValueInPointCloud((char) 32000), "32000 marks a missing cell");
        check(!SdkInternal.IsInvalidUint16ValueInPointCloud((char) 31999), "31999 is a value");
        check(SdkInternal.IsInvalidFloatValueInPointCloud(1e9), "1e9 marks a missing coordinate");
        check(!SdkInternal.IsInvalidFloatValueInPointCloud(1e9 + 1), "1e9 + 1 is a value");
        check(SdkInternal.IsInvalidValueInProfile(1e9), "1e9 marks a missing profile value");

        final int id = SdkInternal.AddClient("127.0.0.1", 0, 10061, 10062, 10063);
        check(id == 1, "the first client is 1");
        check(SdkInternal.TryGetProfile(id, 0, status) == null && status[0] == 0, "TryGetProfile on an empty queue");
        check(SdkInternal.TriggerIoLevelSignal(id, 2) == -1001, "IO level 2 is refused");
        check(SdkInternal.TriggerIoLevelSignal(id, 256) == 0, "IO level 256 is 0 in its low byte");
        final int[] success = new int[] {1};
        check(SdkInternal.TryGetCmdVekNotifyState(id, 0, 0, success) == 0 && success[0] == 0,
                "a result wait that sees nothing reports no success");
        check(SdkInternal.RemoveClient(id) == 0 && SdkInternal.RemoveClient(id) == -1004, "RemoveClient twice");
        check(SdkInternal.ClearAllClients() == 0, "ClearAllClients");
        System.out.println("native edge cases ok");
    }
}
