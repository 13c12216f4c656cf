#pragma once

#include <cstdint>
#include <limits>
#include <memory>

namespace Transport::v1 {

// Who may see a publisher.
enum class EScope : std::int32_t { Process = 0, Host = 1, All = 2 };

// No rate limit: every message is delivered.
constexpr std::uint64_t kNoRateLimit = std::numeric_limits<std::uint64_t>::max();

// 0 and 1 keep their meaning; every other wire value reads as All.
EScope ScopeFromWire(std::int32_t value);
const char* ScopeName(EScope scope);

class AdvertiseOptionsPrivate;
class AdvertiseMessageOptionsPrivate;
class AdvertiseServiceOptionsPrivate;
class SubscribeOptionsPrivate;

class AdvertiseOptions {
public:
    AdvertiseOptions();
    AdvertiseOptions(const AdvertiseOptions& other);
    AdvertiseOptions& operator=(const AdvertiseOptions& other);
    virtual ~AdvertiseOptions();

    const EScope& Scope() const;
    void SetScope(const EScope& scope);

    bool operator==(const AdvertiseOptions& other) const;
    bool operator!=(const AdvertiseOptions& other) const;

private:
    std::unique_ptr<AdvertiseOptionsPrivate> dataPtr;
};

class AdvertiseMessageOptions : public AdvertiseOptions {
public:
    AdvertiseMessageOptions();
    AdvertiseMessageOptions(const AdvertiseMessageOptions& other);
    AdvertiseMessageOptions& operator=(const AdvertiseMessageOptions& other);
    ~AdvertiseMessageOptions() override;

    bool Throttled() const;
    std::uint64_t MsgsPerSec() const;
    void SetMsgsPerSec(std::uint64_t rate);

    bool operator==(const AdvertiseMessageOptions& other) const;
    bool operator!=(const AdvertiseMessageOptions& other) const;

private:
    std::unique_ptr<AdvertiseMessageOptionsPrivate> dataPtr;
};

class AdvertiseServiceOptions : public AdvertiseOptions {
public:
    AdvertiseServiceOptions();
    AdvertiseServiceOptions(const AdvertiseServiceOptions& other);
    AdvertiseServiceOptions& operator=(const AdvertiseServiceOptions& other);
    ~AdvertiseServiceOptions() override;

    bool operator==(const AdvertiseServiceOptions& other) const;
    bool operator!=(const AdvertiseServiceOptions& other) const;

private:
    std::unique_ptr<AdvertiseServiceOptionsPrivate> dataPtr;
};

class SubscribeOptions {
public:
    SubscribeOptions();
    SubscribeOptions(const SubscribeOptions& other);
    SubscribeOptions& operator=(const SubscribeOptions& other);
    ~SubscribeOptions();

    bool Throttled() const;
    std::uint64_t MsgsPerSec() const;
    void SetMsgsPerSec(std::uint64_t rate);

private:
    std::unique_ptr<SubscribeOptionsPrivate> dataPtr;
};

}  // namespace Transport::v1
