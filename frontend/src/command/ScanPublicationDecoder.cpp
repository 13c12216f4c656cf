/*
 * Turns two kinds of sensor publication into plain structs: profile frames from parsed JSON and
 * camera images from a run of message-pack objects. DecodeProfileFrame() first finds and counts
 * the profile lists, then sends each element through DecodeProfile(), which picks the
 * floating-point or the integer point form and adds the colour flags. DecodeImageMessage() pulls
 * objects one after another from a PackReader, so its order of reads is the message layout. The
 * helpers report failure by returning false with a text in problem, and the callers pass both
 * straight up. A point out of range is no failure: it is stored as kInvalidPoint, so the later
 * points keep their places.
 */
#include "command/ScanPublicationDecoder.h"

#include "command/CommandSteps.h"

#include <json/value.h>
#include <msgpack.hpp>

#include <cmath>
#include <exception>
#include <limits>

namespace Quorvane::command {

namespace {

using ProfileDataInfo = FrameProfileDataInfo::ProfileDataInfo;

// Largest magnitude of a raw integer coordinate, inclusive. A larger one marks its point invalid
// but does not fail the profile.
constexpr std::int64_t kMaxRawValue = 30000;
// The same bound for the floating-point form, applied to the magnitude: 1000000 is still kept,
// 1000000.5 becomes an invalid point.
constexpr double kMaxRealValue = 1000000.0;

// An optional number: absent leaves out alone; another type fails.
bool OptFloat(const Json::Value& object, const char* key, float& out, std::string& problem) {
    const Json::Value* member = FindMember(object, key);
    if (member == nullptr) {
        return true;
    }
    // JsonCpp counts integers and reals as numeric but not bools or strings, so "1.5" in quotes
    // fails here.
    if (!member->isNumeric()) {
        problem = std::string("\"") + key + "\" is no number";
        return false;
    }
    out = member->asFloat();
    return true;
}

// Same contract as OptFloat(): out keeps its value when the member is absent, so the caller sets
// the default beforehand.
bool OptBool(const Json::Value& object, const char* key, bool& out, std::string& problem) {
    const Json::Value* member = FindMember(object, key);
    if (member == nullptr) {
        return true;
    }
    if (!member->isBool()) {
        problem = std::string("\"") + key + "\" is no bool";
        return false;
    }
    out = member->asBool();
    return true;
}

// An optional array of at most limit elements: null when absent.
bool OptArray(const Json::Value& object, const char* key, std::size_t limit, const Json::Value*& out,
              std::string& problem) {
    // Overwrites out at once, so a pointer left from an earlier call cannot be mistaken for this
    // array.
    out = FindMember(object, key);
    if (out == nullptr) {
        return true;
    }
    if (!out->isArray()) {
        problem = std::string("\"") + key + "\" is no array";
        return false;
    }
    // The count is checked before any element is read, so an oversized list costs no decoding.
    // Exactly limit elements still pass.
    if (out->size() > limit) {
        problem = std::string("\"") + key + "\" holds more than " + std::to_string(limit) + " elements";
        return false;
    }
    return true;
}

// Makes one point for each element of the z list and walks the x list beside it. The z list sets
// the number of points: x values beyond its end are not looked at.
bool DecodeRealForm(const Json::Value& object, const Json::Value& zList, ProfileDataInfo& profile,
                    std::string& problem) {
    const Json::Value* xList = nullptr;
    // With uniform sampling x is computed, so an x list in the message is neither read nor checked
    // for its type.
    if (!profile.uniform_sampling &&
        !OptArray(object, "profile_data_x_real", kMaxProfilePoints, xList, problem)) {
        return false;
    }
    // The default-made iterator is only a placeholder. The loop uses x only after testing xList,
    // so it is never dereferenced.
    auto x = xList != nullptr ? xList->begin() : Json::Value::const_iterator();
    std::size_t index = 0;
    for (const Json::Value& zValue : zList) {
        if (!zValue.isNumeric()) {
            problem = "\"profile_data_z_real\" holds a value that is no number";
            return false;
        }
        const double z = zValue.asDouble();
        // Both coordinates start out invalid; the branches below overwrite them only for a usable
        // point.
        float xOut = kInvalidPoint;
        float zOut = kInvalidPoint;
        if (profile.uniform_sampling) {
            // x follows from the position in the list, so it is set even where z is out of range.
            // With start -10 and step 0.5 the element at index 4 gets x = 4 * 0.5 - 10 = -8.
            xOut = static_cast<float>(index) * profile.step + profile.start;
            if (!(std::fabs(z) > kMaxRealValue)) {
                zOut = static_cast<float>(z);
            }
        } else if (xList != nullptr && index < xList->size()) {
            // Type errors fail the whole profile, in contrast to values out of range, which cost
            // only their own point.
            if (!x->isNumeric()) {
                problem = "\"profile_data_x_real\" holds a value that is no number";
                return false;
            }
            const double xValue = x->asDouble();
            // The pair stands or falls together: if either value is out of range, both stay
            // kInvalidPoint. In uniform mode only z is marked.
            if (!(std::fabs(z) > kMaxRealValue) && !(std::fabs(xValue) > kMaxRealValue)) {
                xOut = static_cast<float>(xValue);
                zOut = static_cast<float>(z);
            }
            // Moves on even when the pair was rejected, which keeps the iterator in step with
            // index.
            ++x;
        }
        // A point beyond a short x list stays invalid.
        profile.x_values.push_back(xOut);
        // Each z element adds one entry to both lists, so x_values and z_values stay equally long
        // and share their index.
        profile.z_values.push_back(zOut);
        ++index;
    }
    return true;
}

// Both ends are included: -30000 and 30000 are valid, 30001 is not.
bool RawValid(std::int64_t value) {
    return value >= -kMaxRawValue && value <= kMaxRawValue;
}

// Decodes raw integer points and scales them as raw * resolution + trans for each axis. It mirrors
// DecodeRealForm() in how it pairs x with z and marks invalid points.
bool DecodeIntegerForm(const Json::Value& object, ProfileDataInfo& profile, std::string& problem) {
    float resolutionX = 0;
    float resolutionZ = 0;
    float transX = 0;
    float transZ = 0;
    // An absent member leaves its 0. With no "resolution_z", for example, each valid z comes out
    // as trans_z.
    if (!OptFloat(object, "resolution_x", resolutionX, problem) ||
        !OptFloat(object, "resolution_z", resolutionZ, problem) ||
        !OptFloat(object, "trans_x", transX, problem) || !OptFloat(object, "trans_z", transZ, problem)) {
        return false;
    }
    const Json::Value* zList = nullptr;
    const Json::Value* xList = nullptr;
    if (!OptArray(object, "profile_data_z", kMaxProfilePoints, zList, problem) ||
        (!profile.uniform_sampling &&
         !OptArray(object, "profile_data_x", kMaxProfilePoints, xList, problem))) {
        return false;
    }
    // A profile with neither z list is accepted and simply has no points, even if it carries an x
    // list.
    if (zList == nullptr) {
        return true;
    }
    profile.z_values.reserve(zList->size());
    profile.x_values.reserve(zList->size());
    auto x = xList != nullptr ? xList->begin() : Json::Value::const_iterator();
    std::size_t index = 0;
    for (const Json::Value& zValue : *zList) {
        // JsonCpp also takes a real without a fraction, such as 5.0, as an integer; 5.5 fails the
        // profile.
        if (!zValue.isInt64()) {
            problem = "\"profile_data_z\" holds a value that is no integer";
            return false;
        }
        const std::int64_t z = zValue.asInt64();
        float xOut = kInvalidPoint;
        float zOut = kInvalidPoint;
        if (profile.uniform_sampling) {
            xOut = static_cast<float>(index) * profile.step + profile.start;
            // The range is tested on the raw value, before scaling. Raw 1200 with resolution 0.01
            // and trans 5 gives 1200 * 0.01 + 5 = 17.
            if (RawValid(z)) {
                zOut = static_cast<float>(z) * resolutionZ + transZ;
            }
        } else if (xList != nullptr && index < xList->size()) {
            if (!x->isInt64()) {
                problem = "\"profile_data_x\" holds a value that is no integer";
                return false;
            }
            const std::int64_t xValue = x->asInt64();
            // As in the floating-point form, one bad half invalidates the pair.
            if (RawValid(z) && RawValid(xValue)) {
                xOut = static_cast<float>(xValue) * resolutionX + transX;
                zOut = static_cast<float>(z) * resolutionZ + transZ;
            }
            ++x;
        }
        // Reached by valid and invalid points alike. Skipping the invalid ones would shift the
        // later points, and with them the x computed from index.
        profile.x_values.push_back(xOut);
        profile.z_values.push_back(zOut);
        ++index;
    }
    return true;
}

// Adds the optional colour flags and their exposure map to a profile whose points are already
// decoded.
bool DecodeColourFlags(const Json::Value& object, ProfileDataInfo& profile, std::string& problem) {
    const Json::Value* flags = nullptr;
    // The largest size_t as limit means that OptArray() checks only the type here. The number of
    // flags is not compared with the number of points.
    if (!OptArray(object, "color_flag", std::numeric_limits<std::size_t>::max(), flags, problem)) {
        return false;
    }
    // The exposure map belongs to the flags: without them it is not read.
    if (flags == nullptr) {
        return true;
    }
    for (const Json::Value& flag : *flags) {
        if (!flag.isUInt()) {
            problem = "\"color_flag\" holds a value that is no unsigned 32-bit integer";
            return false;
        }
        profile.color_flags.push_back(flag.asUInt());
    }
    const Json::Value* map = nullptr;
    if (!OptArray(object, "color_flag_exposure_map", std::numeric_limits<std::size_t>::max(), map, problem)) {
        return false;
    }
    if (map == nullptr) {
        return true;
    }
    for (const Json::Value& entry : *map) {
        const Json::Value* index = FindMember(entry, "index");
        const Json::Value* value = FindMember(entry, "value");
        // The null tests come first, so the type checks never follow a null pointer. Both numbers
        // must fit a signed 32-bit int.
        if (index == nullptr || value == nullptr || !index->isInt() || !value->isInt()) {
            problem = "\"color_flag_exposure_map\" holds an entry without integer \"index\" and \"value\"";
            return false;
        }
        // Entries are appended in message order, and a repeated index gives a second entry rather
        // than replacing the first.
        profile.color_exposure_map.emplace_back(index->asInt(), value->asInt());
    }
    return true;
}

// Appends decoded profiles to out. On failure the ones before the bad element remain there, which
// does no harm because DecodeProfileFrame() then drops the whole frame.
bool DecodeProfileList(const Json::Value& list, std::vector<FrameProfileDataInfo::ProfilePtr>& out,
                       std::string& problem) {
    for (const Json::Value& element : list) {
        auto profile = std::make_shared<ProfileDataInfo>();
        if (!DecodeProfile(element, *profile, problem)) {
            return false;
        }
        out.push_back(std::move(profile));
    }
    return true;
}

bool OptString(const Json::Value& object, const char* key, std::string& out, std::string& problem) {
    const Json::Value* member = FindMember(object, key);
    if (member == nullptr) {
        return true;
    }
    if (!member->isString()) {
        problem = std::string("\"") + key + "\" is no string";
        return false;
    }
    out = member->asString();
    return true;
}

// Accepts only values that fit 32 bits although out is 64 bits wide; the wider type is that of the
// row and column fields it fills.
bool OptUInt32(const Json::Value& object, const char* key, std::uint64_t& out, std::string& problem) {
    const Json::Value* member = FindMember(object, key);
    if (member == nullptr) {
        return true;
    }
    if (!member->isUInt()) {
        problem = std::string("\"") + key + "\" is no unsigned 32-bit integer";
        return false;
    }
    out = member->asUInt();
    return true;
}

// A top or bottom group: its show name and, when present, its list.
bool DecodeGroup(const Json::Value& root, const char* key, FrameProfileDataInfo::ProfileGroup& group,
                 const Json::Value*& list, std::string& problem) {
    // Cleared first, so a missing group leaves a null list, which DecodeProfileFrame() counts as 0
    // and skips.
    list = nullptr;
    const Json::Value* object = FindMember(root, key);
    if (object == nullptr) {
        return true;
    }
    if (!object->isObject()) {
        problem = std::string("\"") + key + "\" is no object";
        return false;
    }
    // The list is only located and bounded here. Its profiles are decoded later, once the total of
    // the frame is known.
    return OptString(*object, "show_name", group.show_name, problem) &&
           OptArray(*object, "list", kMaxFrameProfiles, list, problem);
}

}  // namespace

// Fills profile in place. The start, step and sampling mode must be read before the points,
// because both point decoders compute x from them. On false the profile may be partly filled, so
// the caller has to discard it.
bool DecodeProfile(const Json::Value& object, ProfileDataInfo& profile, std::string& problem) {
    if (!object.isObject()) {
        problem = "a profile is no object";
        return false;
    }
    if (!OptFloat(object, "start", profile.start, problem) ||
        !OptFloat(object, "step", profile.step, problem)) {
        return false;
    }
    // Missing members read as false, like the numbers read as 0.
    profile.uniform_sampling = false;
    if (!OptBool(object, "uniform_sampling", profile.uniform_sampling, problem)) {
        return false;
    }
    // The presence of this list decides the form, not its content: an empty array still selects
    // the floating-point form and gives a profile without points.
    const Json::Value* realZ = nullptr;
    if (!OptArray(object, "profile_data_z_real", kMaxProfilePoints, realZ, problem)) {
        return false;
    }
    // The floating-point form carries calibrated values and wins over the integer form.
    const bool decoded = realZ != nullptr ? DecodeRealForm(object, *realZ, profile, problem)
                                          : DecodeIntegerForm(object, profile, problem);
    // The flags are read only after the points succeeded, so problem names the first error found.
    return decoded && DecodeColourFlags(object, profile, problem);
}

// Works in two passes: it locates and bounds the lists, then decodes them. The list pointers refer
// into root, which must stay unchanged until the function returns.
std::shared_ptr<FrameProfileDataInfo> DecodeProfileFrame(const Json::Value& root, std::string& problem) {
    auto frame = std::make_shared<FrameProfileDataInfo>();
    const Json::Value* sources = nullptr;
    const Json::Value* top = nullptr;
    const Json::Value* bottom = nullptr;
    const Json::Value* toolSource = nullptr;
    if (!OptArray(root, "src_profiles", kMaxFrameProfiles, sources, problem) ||
        !DecodeGroup(root, "top_profile", frame->top_profile, top, problem) ||
        !DecodeGroup(root, "bottom_profile", frame->bottom_profile, bottom, problem) ||
        !OptArray(root, "cur_tool_data_source", kMaxFrameProfiles, toolSource, problem)) {
        return nullptr;
    }
    std::size_t total = 0;
    // Each list alone has passed the limit of 64, but the limit also holds for the sum: 40 source
    // and 30 top profiles make 70 and refuse the frame. Doing this before the decoding avoids the
    // work for a frame that is dropped anyway.
    for (const Json::Value* list : {sources, top, bottom, toolSource}) {
        total += list != nullptr ? list->size() : 0;
    }
    if (total > kMaxFrameProfiles) {
        problem = "the frame holds " + std::to_string(total) + " profiles, more than " +
                  std::to_string(kMaxFrameProfiles);
        return nullptr;
    }
    if (sources != nullptr) {
        for (const Json::Value& element : *sources) {
            FrameProfileDataInfo::SourceProfile source;
            // DecodeProfile() writes into an existing object, so it is created before the checks
            // below.
            source.profile = std::make_shared<ProfileDataInfo>();
            if (!OptString(element, "show_name", source.show_name, problem) ||
                !OptUInt32(element, "row_index", source.row_index, problem) ||
                !OptUInt32(element, "column_index", source.column_index, problem) ||
                !DecodeProfile(element, *source.profile, problem)) {
                return nullptr;
            }
            frame->src_profiles.push_back(std::move(source));
        }
    }
    // A null list is skipped and leaves its part of the frame empty. One bad profile in any list
    // gives up the whole frame.
    if ((top != nullptr && !DecodeProfileList(*top, frame->top_profile.profiles, problem)) ||
        (bottom != nullptr && !DecodeProfileList(*bottom, frame->bottom_profile.profiles, problem)) ||
        (toolSource != nullptr && !DecodeProfileList(*toolSource, frame->cur_tool_data_source, problem))) {
        return nullptr;
    }
    return frame;
}

namespace {

// The image bytes are referenced in the message while unpacking and copied
// once, into the shared sequence.
bool ReferenceBuffer(msgpack::type::object_type, std::size_t, void*) {
    // Returning true tells the unpacker to keep pointers into the input instead of copying. The
    // pointers from Bytes() therefore depend on the caller's buffer, which must outlive the
    // decoding.
    return true;
}

// Anything beyond these limits makes the unpacker throw, which DecodeImageMessage() turns into a
// problem text. The str and bin limit is 16384 * 16384 * 4 = 1073741824 bytes, the largest image
// accepted. The nesting has to leave room for the array of points and the field array inside each.
const msgpack::unpack_limit kImageLimits(
    /*array*/ kMaxLightPoints, /*map*/ 16,
    /*str*/ std::size_t{kMaxImageSide} * kMaxImageSide * kMaxBytesPerPixel,
    /*bin*/ std::size_t{kMaxImageSide} * kMaxImageSide * kMaxBytesPerPixel, /*ext*/ 16, /*depth*/ 3);

// Reads the objects that lie one behind another in a single buffer. It does not own the buffer.
class PackReader {
public:
    PackReader(const char* data, std::size_t size) : data_(data), size_(size) {}

    // The next object; throws what the unpacker throws.
    const msgpack::object& Next() {
        // unpack() moves offset_ past the object it read, so the next call continues there.
        // Assigning handle_ frees the previous object, so a reference from an earlier Next() must
        // not be used any more. At the end of the data the call throws.
        handle_ = msgpack::unpack(data_, size_, offset_, ReferenceBuffer, nullptr, kImageLimits);
        return handle_.get();
    }

private:
    const char* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
    // Owns the memory of the current object, including the element arrays that ReadLightPoints()
    // walks.
    msgpack::object_handle handle_;
};

// Accepts str and bin alike, since packers differ in which they use for raw bytes. The result is a
// view without a terminating zero; the size must go with it.
bool Bytes(const msgpack::object& object, const char*& data, std::size_t& size) {
    if (object.type == msgpack::type::STR) {
        data = object.via.str.ptr;
        size = object.via.str.size;
        return true;
    }
    if (object.type == msgpack::type::BIN) {
        data = object.via.bin.ptr;
        size = object.via.bin.size;
        return true;
    }
    return false;
}

// Copies by length, so the string no longer depends on the message and zero bytes inside it are
// kept.
bool Text(const msgpack::object& object, std::string& out) {
    const char* data = nullptr;
    std::size_t size = 0;
    if (!Bytes(object, data, size)) {
        return false;
    }
    out.assign(data, size);
    return true;
}

// Takes integers too, because a packer may write a whole number such as 5.0 in integer form.
bool ReadFloat(const msgpack::object& object, float& out) {
    switch (object.type) {
        case msgpack::type::POSITIVE_INTEGER:
            out = static_cast<float>(object.via.u64);
            return true;
        case msgpack::type::NEGATIVE_INTEGER:
            out = static_cast<float>(object.via.i64);
            return true;
        // The library stores both float widths in the f64 member, so one conversion serves both.
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64:
            out = static_cast<float>(object.via.f64);
            return true;
        default:
            return false;
    }
}

// Negative numbers have a type of their own in message-pack, so testing for the positive type and
// 255 covers the full range.
bool ReadByte(const msgpack::object& object, std::uint8_t& out) {
    if (object.type != msgpack::type::POSITIVE_INTEGER || object.via.u64 > 255) {
        return false;
    }
    out = static_cast<std::uint8_t>(object.via.u64);
    return true;
}

bool ReadLightPoints(const msgpack::object& object, std::vector<LightPoint>& points, std::string& problem) {
    if (object.type != msgpack::type::ARRAY) {
        problem = "the light points are no array";
        return false;
    }
    // The size is already bounded by kImageLimits, so a forged length cannot ask for more than
    // kMaxLightPoints entries.
    points.reserve(object.via.array.size);
    for (std::uint32_t i = 0; i < object.via.array.size; ++i) {
        const msgpack::object& element = object.via.array.ptr[i];
        if (element.type != msgpack::type::ARRAY) {
            problem = "light point " + std::to_string(i) + " is no array";
            return false;
        }
        const msgpack::object* fields = element.via.array.ptr;
        // Each field is read only if count reaches it. An element [1.5, 2] sets x and y, while
        // value_a and value_b keep what LightPoint starts with.
        const std::uint32_t count = element.via.array.size;
        LightPoint point;
        // Trailing fields may be missing; fields after the fourth are not read.
        if ((count > 0 && !ReadFloat(fields[0], point.x)) || (count > 1 && !ReadFloat(fields[1], point.y)) ||
            (count > 2 && !ReadByte(fields[2], point.value_a)) ||
            (count > 3 && !ReadByte(fields[3], point.value_b))) {
            problem = "light point " + std::to_string(i) + " holds a field of another type or range";
            return false;
        }
        points.push_back(point);
    }
    return true;
}

}  // namespace

// Reads five texts, six numbers, the image bytes and the light points, in that order. Every Next()
// may throw, so the whole body sits in the try block and an exception becomes a false with its
// text.
bool DecodeImageMessage(const char* data, std::size_t size, ImageMessage& message, std::string& problem) {
    try {
        PackReader reader(data, size);
        // The order of this list is the order in the message; changing it would put texts into the
        // wrong fields.
        std::string* texts[] = {&message.guid, &message.run_time_guid, &message.name, &message.description,
                                &message.device_id};
        for (std::string* text : texts) {
            if (!Text(reader.Next(), *text)) {
                problem = "a header field is no string";
                return false;
            }
        }
        for (std::uint32_t& value : message.values) {
            const msgpack::object& object = reader.Next();
            if (object.type != msgpack::type::POSITIVE_INTEGER ||
                object.via.u64 > std::numeric_limits<std::uint32_t>::max()) {
                problem = "an image value is no unsigned 32-bit integer";
                return false;
            }
            value = static_cast<std::uint32_t>(object.via.u64);
        }
        // Only the last three values are checked further, as they describe the image. A width or
        // height of 0 passes and then requires 0 image bytes.
        const std::uint32_t bytesPerPixel = message.values[3];
        const std::uint32_t width = message.values[4];
        const std::uint32_t height = message.values[5];
        if (bytesPerPixel < 1 || bytesPerPixel > kMaxBytesPerPixel || width > kMaxImageSide ||
            height > kMaxImageSide) {
            problem = "image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels of " +
                      std::to_string(bytesPerPixel) + " bytes is out of bounds";
            return false;
        }
        const char* bytes = nullptr;
        std::size_t byteCount = 0;
        if (!Bytes(reader.Next(), bytes, byteCount)) {
            problem = "the image bytes are no string";
            return false;
        }
        // Widening the first factor makes the product run in size_t. An image of 640 x 480 with 1
        // byte per pixel must bring exactly 307200 bytes.
        const std::size_t expected = std::size_t{width} * height * bytesPerPixel;
        if (byteCount != expected) {
            problem = "the image holds " + std::to_string(byteCount) + " bytes instead of " +
                      std::to_string(expected);
            return false;
        }
        const auto* first = reinterpret_cast<const std::uint8_t*>(bytes);
        // This copy detaches the image from the caller's buffer, which may go away after the call.
        auto image = std::make_shared<std::vector<std::uint8_t>>(first, first + byteCount);
        std::vector<LightPoint> points;
        if (!ReadLightPoints(reader.Next(), points, problem)) {
            return false;
        }
        // Handed over only after the light points were read too, so a failure never leaves new
        // image bytes beside old points.
        message.image_bytes = std::move(image);
        message.light_points = std::move(points);
        return true;
    } catch (const std::exception& error) {
        // Truncated data, a size beyond the limits or a malformed object.
        problem = std::string("the message does not unpack: ") + error.what();
        return false;
    }
}

}  // namespace Quorvane::command
