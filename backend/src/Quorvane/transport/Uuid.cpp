#include "Quorvane/transport/Uuid.h"

#include "common/runtime/UUID.h"

namespace Transport::v1 {

Uuid::Uuid() : record_(std::make_unique<std::array<std::uint8_t, 16>>()) { uuid4_generate(record_->data()); }

Uuid::~Uuid() = default;

std::string Uuid::ToString() const {
    char text[36];
    uuid_to_string(record_->data(), text);
    return std::string(text, sizeof(text));
}

}  // namespace Transport::v1
