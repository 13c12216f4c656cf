package velnor.sdk;

import java.nio.ByteBuffer;
import java.nio.ByteOrder;

/**
 * Reads the profile list buffer (root table ProfileFrameList) of the
 * FlatBuffers format: tables with their vtables, vectors of tables. Every
 * offset is checked against the buffer.
 */
public final class ProfileFrameReader {
    private final ByteBuffer bytes;

    public ProfileFrameReader(byte[] buffer) {
        bytes = ByteBuffer.wrap(buffer).order(ByteOrder.LITTLE_ENDIAN);
    }

    private int check(int position, int size) {
        if (position < 0 || size < 0 || position > bytes.capacity() - size) {
            throw new IllegalArgumentException("offset outside the buffer: " + position);
        }
        return position;
    }

    private int root() {
        return check(bytes.getInt(check(0, 4)), 4);
    }

    /** Position of a field of the table at tablePosition, or -1 when absent. */
    private int field(int tablePosition, int id) {
        final int vtable = check(tablePosition - bytes.getInt(check(tablePosition, 4)), 4);
        final int vtableSize = bytes.getShort(vtable) & 0xffff;
        final int slot = 4 + 2 * id;
        if (slot + 2 > vtableSize) {
            return -1;
        }
        final int offset = bytes.getShort(check(vtable + slot, 2)) & 0xffff;
        return offset == 0 ? -1 : check(tablePosition + offset, 1);
    }

    private int indirect(int position) {
        return check(position + bytes.getInt(check(position, 4)), 4);
    }

    private int vectorLength(int vector) {
        return bytes.getInt(check(vector, 4));
    }

    private int tableInVector(int vector, int index) {
        return indirect(check(vector + 4 + 4 * index, 4));
    }

    /** Number of profile frames in the list. */
    public int frameCount() {
        final int frames = field(root(), 0);
        return frames < 0 ? 0 : vectorLength(indirect(frames));
    }

    private int frame(int index) {
        return tableInVector(indirect(field(root(), 0)), index);
    }

    public long frameNumber(int index) {
        final int position = field(frame(index), 0);
        return position < 0 ? 0 : bytes.getLong(check(position, 8));
    }

    /** Points of all top profiles of a frame. */
    public int topPointCount(int index) {
        final int profiles = field(frame(index), 3);
        if (profiles < 0) {
            return 0;
        }
        final int vector = indirect(profiles);
        int count = 0;
        for (int i = 0; i < vectorLength(vector); ++i) {
            final int points = field(tableInVector(vector, i), 7);
            count += points < 0 ? 0 : vectorLength(indirect(points));
        }
        return count;
    }
}
