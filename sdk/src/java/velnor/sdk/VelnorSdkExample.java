package velnor.sdk;

/**
 * A customer program in Java: connects to one sensor, starts scanning, sets
 * scan mode and trigger source, triggers once by software, takes profiles
 * and disconnects. Arguments: sensor address, control, data and notify port,
 * and "controls-only" to stop after the confirmed software trigger.
 */
public final class VelnorSdkExample {
    private static void expect(int status, String what) {
        if (status != 0) {
            throw new IllegalStateException(what + " failed: " + status);
        }
    }

    private static void confirmed(int id, int kind, String what) {
        final int[] success = new int[1];
        expect(SdkInternal.TryGetCmdVekNotifyState(id, kind, 20000000, success), what);
        if (success[0] != 1) {
            throw new IllegalStateException(what + " not confirmed");
        }
    }

    public static void main(String[] args) {
        final int id = SdkInternal.AddClient(args[0], 0, Integer.parseInt(args[1]), Integer.parseInt(args[2]),
                Integer.parseInt(args[3]));
        if (id <= 0) {
            throw new IllegalStateException("AddClient failed: " + id);
        }
        final String version = new String(SdkInternal.GetVersion(), java.nio.charset.StandardCharsets.US_ASCII);
        final long[] state = new long[2];
        expect(SdkInternal.WaitClientConnected(id, 20, state), "WaitClientConnected");
        if (state[0] != 1) {
            throw new IllegalStateException("not connected");
        }
        expect(SdkInternal.StartScan(id), "StartScan");
        confirmed(id, 0, "StartScan");
        expect(SdkInternal.SetScanMode(id, 1), "SetScanMode");
        confirmed(id, 9, "SetScanMode");
        expect(SdkInternal.SetTriggerSource(id, 3), "SetTriggerSource");
        confirmed(id, 11, "SetTriggerSource");
        expect(SdkInternal.VekSoftTrigger(id), "VekSoftTrigger");
        confirmed(id, 2, "VekSoftTrigger");

        final boolean controlsOnly = args.length == 5 && args[4].equals("controls-only");
        int frames = 0;
        int points = 0;
        final int[] status = new int[1];
        for (int attempt = 0; !controlsOnly && attempt < 20 && frames == 0; ++attempt) {
            final byte[] buffer = SdkInternal.TryGetProfile(id, 1000000, status);
            expect(status[0], "TryGetProfile");
            if (buffer != null) {
                final ProfileFrameReader reader = new ProfileFrameReader(buffer);
                frames += reader.frameCount();
                for (int i = 0; i < reader.frameCount(); ++i) {
                    points += reader.topPointCount(i);
                }
            }
        }
        expect(SdkInternal.RemoveClient(id), "RemoveClient");
        if (!controlsOnly && (frames == 0 || points == 0)) {
            throw new IllegalStateException("no profiles received");
        }
        System.out.println("version " + version + " profiles frames=" + frames + " points=" + points + " ok");
    }
}
