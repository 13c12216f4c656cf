#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Transport::v1 {

// A random identity for a process, a node or a handler.
class Uuid {
public:
    Uuid();
    virtual ~Uuid();

    Uuid(const Uuid&) = delete;
    Uuid& operator=(const Uuid&) = delete;

    // Canonical 36-character lower-case form.
    std::string ToString() const;

private:
    std::unique_ptr<std::array<std::uint8_t, 16>> record_;
};

}  // namespace Transport::v1
