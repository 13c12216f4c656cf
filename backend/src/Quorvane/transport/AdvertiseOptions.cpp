#include "Quorvane/transport/AdvertiseOptions.h"

namespace Transport::v1 {

class AdvertiseOptionsPrivate {
public:
    virtual ~AdvertiseOptionsPrivate() = default;
    EScope scope = EScope::All;
};

class AdvertiseMessageOptionsPrivate {
public:
    virtual ~AdvertiseMessageOptionsPrivate() = default;
    std::uint64_t msgsPerSec = kNoRateLimit;
};

class AdvertiseServiceOptionsPrivate {
public:
    virtual ~AdvertiseServiceOptionsPrivate() = default;
};

class SubscribeOptionsPrivate {
public:
    virtual ~SubscribeOptionsPrivate() = default;
    std::uint64_t msgsPerSec = kNoRateLimit;
};

EScope ScopeFromWire(std::int32_t value) {
    switch (value) {
        case 0:
            return EScope::Process;
        case 1:
            return EScope::Host;
        default:
            return EScope::All;
    }
}

const char* ScopeName(EScope scope) {
    switch (scope) {
        case EScope::Process:
            return "Process";
        case EScope::Host:
            return "Host";
        default:
            return "All";
    }
}

AdvertiseOptions::AdvertiseOptions() : dataPtr(std::make_unique<AdvertiseOptionsPrivate>()) {}

AdvertiseOptions::AdvertiseOptions(const AdvertiseOptions& other) : AdvertiseOptions() { *this = other; }

AdvertiseOptions& AdvertiseOptions::operator=(const AdvertiseOptions& other) {
    dataPtr->scope = other.Scope();
    return *this;
}

AdvertiseOptions::~AdvertiseOptions() = default;

const EScope& AdvertiseOptions::Scope() const { return dataPtr->scope; }

void AdvertiseOptions::SetScope(const EScope& scope) { dataPtr->scope = scope; }

bool AdvertiseOptions::operator==(const AdvertiseOptions& other) const { return Scope() == other.Scope(); }

bool AdvertiseOptions::operator!=(const AdvertiseOptions& other) const { return !(*this == other); }

AdvertiseMessageOptions::AdvertiseMessageOptions()
    : dataPtr(std::make_unique<AdvertiseMessageOptionsPrivate>()) {}

AdvertiseMessageOptions::AdvertiseMessageOptions(const AdvertiseMessageOptions& other)
    : AdvertiseMessageOptions() {
    *this = other;
}

AdvertiseMessageOptions& AdvertiseMessageOptions::operator=(const AdvertiseMessageOptions& other) {
    AdvertiseOptions::operator=(other);
    dataPtr->msgsPerSec = other.MsgsPerSec();
    return *this;
}

AdvertiseMessageOptions::~AdvertiseMessageOptions() = default;

bool AdvertiseMessageOptions::Throttled() const { return dataPtr->msgsPerSec != kNoRateLimit; }

std::uint64_t AdvertiseMessageOptions::MsgsPerSec() const { return dataPtr->msgsPerSec; }

void AdvertiseMessageOptions::SetMsgsPerSec(std::uint64_t rate) { dataPtr->msgsPerSec = rate; }

bool AdvertiseMessageOptions::operator==(const AdvertiseMessageOptions& other) const {
    return AdvertiseOptions::operator==(other) && MsgsPerSec() == other.MsgsPerSec();
}

bool AdvertiseMessageOptions::operator!=(const AdvertiseMessageOptions& other) const { return !(*this == other); }

AdvertiseServiceOptions::AdvertiseServiceOptions()
    : dataPtr(std::make_unique<AdvertiseServiceOptionsPrivate>()) {}

AdvertiseServiceOptions::AdvertiseServiceOptions(const AdvertiseServiceOptions& other)
    : AdvertiseServiceOptions() {
    *this = other;
}

AdvertiseServiceOptions& AdvertiseServiceOptions::operator=(const AdvertiseServiceOptions& other) {
    AdvertiseOptions::operator=(other);
    return *this;
}

AdvertiseServiceOptions::~AdvertiseServiceOptions() = default;

bool AdvertiseServiceOptions::operator==(const AdvertiseServiceOptions& other) const {
    return AdvertiseOptions::operator==(other);
}

bool AdvertiseServiceOptions::operator!=(const AdvertiseServiceOptions& other) const { return !(*this == other); }

SubscribeOptions::SubscribeOptions() : dataPtr(std::make_unique<SubscribeOptionsPrivate>()) {}

SubscribeOptions::SubscribeOptions(const SubscribeOptions& other) : SubscribeOptions() { *this = other; }

SubscribeOptions& SubscribeOptions::operator=(const SubscribeOptions& other) {
    dataPtr->msgsPerSec = other.MsgsPerSec();
    return *this;
}

SubscribeOptions::~SubscribeOptions() = default;

bool SubscribeOptions::Throttled() const { return dataPtr->msgsPerSec != kNoRateLimit; }

std::uint64_t SubscribeOptions::MsgsPerSec() const { return dataPtr->msgsPerSec; }

void SubscribeOptions::SetMsgsPerSec(std::uint64_t rate) { dataPtr->msgsPerSec = rate; }

}  // namespace Transport::v1
