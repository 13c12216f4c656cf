#include "accelerator/service/AcceleratorCommands.h"

#include "accelerator/service/CommandFactory.h"
#include "accelerator/service/MsgpackCodec.h"

namespace Accelerator {

namespace {

std::shared_ptr<std::string> PackTexts(std::initializer_list<const std::string*> texts) {
    codec::Buffer buffer;
    codec::Packer packer(buffer);
    for (const std::string* text : texts) {
        packer.pack(*text);
    }
    return codec::ToBytes(buffer);
}

// Entries travel as arrays of their three texts, the last text first.
void PackEntries(codec::Packer& packer, const std::vector<FrontendEntry>& entries) {
    codec::PackArrayHeader(packer, entries.size());
    for (const FrontendEntry& entry : entries) {
        packer.pack_array(3);
        packer.pack(entry.text_3);
        packer.pack(entry.text_2);
        packer.pack(entry.text_1);
    }
}

const msgpack::object* ArrayElement(const msgpack::object& array, std::uint32_t index) {
    return index < array.via.array.size ? &array.via.array.ptr[index] : nullptr;
}

void RequireArray(const msgpack::object& object) {
    if (object.type != msgpack::type::ARRAY) {
        throw msgpack::type_error();
    }
}

// False for a nil object; missing entry texts keep their values.
bool ReadEntries(const char* bytes, std::size_t count, std::size_t& offset,
                 std::vector<FrontendEntry>& into) {
    const msgpack::object_handle handle = codec::ReadObject(bytes, count, offset);
    const msgpack::object& list = handle.get();
    if (list.is_nil()) {
        return false;
    }
    RequireArray(list);
    into.resize(list.via.array.size);
    for (std::uint32_t i = 0; i < list.via.array.size; ++i) {
        const msgpack::object& entry = list.via.array.ptr[i];
        RequireArray(entry);
        std::string* fields[] = {&into[i].text_3, &into[i].text_2, &into[i].text_1};
        for (std::uint32_t field = 0; field < 3; ++field) {
            if (const msgpack::object* text = ArrayElement(entry, field)) {
                *fields[field] = codec::TextOf(*text);
            }
        }
    }
    return true;
}

}  // namespace

bool AddAcceleratorCommand::UnpackBody(const char* bytes, std::size_t count, std::size_t offset) {
    {
        const msgpack::object_handle handle = codec::ReadObject(bytes, count, offset);
        const msgpack::object& pair = handle.get();
        if (pair.is_nil()) {
            return false;
        }
        RequireArray(pair);
        if (const msgpack::object* name = ArrayElement(pair, 0)) {
            a_inf.name = codec::TextOf(*name);
        }
        if (const msgpack::object* ip = ArrayElement(pair, 1)) {
            a_inf.ip = codec::TextOf(*ip);
        }
    }
    return codec::ReadText(bytes, count, offset, sn);
}

std::shared_ptr<std::string> AddAcceleratorCommand::PackBody() const {
    codec::Buffer buffer;
    codec::Packer packer(buffer);
    packer.pack_array(2);
    packer.pack(a_inf.name);
    packer.pack(a_inf.ip);
    packer.pack(sn);
    return codec::ToBytes(buffer);
}

bool RemoveAcceleratorCommand::UnpackBody(const char* bytes, std::size_t count, std::size_t offset) {
    return codec::ReadText(bytes, count, offset, sn);
}

std::shared_ptr<std::string> RemoveAcceleratorCommand::PackBody() const {
    return PackTexts({&sn});
}

bool AcceleratorFrontendCommand::UnpackBody(const char* bytes, std::size_t count, std::size_t offset) {
    return ReadEntries(bytes, count, offset, first_list) && ReadEntries(bytes, count, offset, second_list) &&
           ReadEntries(bytes, count, offset, third_list);
}

std::shared_ptr<std::string> AcceleratorFrontendCommand::PackBody() const {
    codec::Buffer buffer;
    codec::Packer packer(buffer);
    PackEntries(packer, first_list);
    PackEntries(packer, second_list);
    PackEntries(packer, third_list);
    return codec::ToBytes(buffer);
}

bool GetVersionCommand::UnpackBody(const char*, std::size_t, std::size_t) {
    return true;
}

std::shared_ptr<std::string> GetVersionCommand::PackBody() const {
    return nullptr;
}

bool VersionInfoCommand::UnpackBody(const char* bytes, std::size_t count, std::size_t offset) {
    return codec::ReadText(bytes, count, offset, version);
}

std::shared_ptr<std::string> VersionInfoCommand::PackBody() const {
    return PackTexts({&version});
}

bool RepCommand::UnpackBody(const char* bytes, std::size_t count, std::size_t offset) {
    {
        const msgpack::object_handle handle = codec::ReadObject(bytes, count, offset);
        if (handle.get().is_nil()) {
            return false;
        }
        // Anything but an integer within the signed 32-bit range is "bad cast".
        code = handle.get().as<std::int32_t>();
    }
    if (!codec::ReadText(bytes, count, offset, message)) {
        return false;
    }
    payload.reset();
    if (read_payload && offset < count) {
        payload = utility::Module<CommandFactory>::Instance().CreatePayloadFromBuffer(bytes + offset,
                                                                                      count - offset);
    }
    return true;
}

std::shared_ptr<std::string> RepCommand::PackBody() const {
    codec::Buffer buffer;
    codec::Packer packer(buffer);
    packer.pack(code);
    packer.pack(message);
    if (payload) {
        const std::shared_ptr<std::string> payloadBytes = payload->Pack();
        buffer.write(payloadBytes->data(), payloadBytes->size());
    }
    return codec::ToBytes(buffer);
}

bool HeartbeatCommand::UnpackBody(const char*, std::size_t, std::size_t) {
    return true;
}

std::shared_ptr<std::string> HeartbeatCommand::PackBody() const {
    return nullptr;
}

}  // namespace Accelerator
