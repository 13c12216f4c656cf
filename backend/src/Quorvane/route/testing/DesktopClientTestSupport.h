#pragma once

// Test support for requests that only the connected desktop program may send.

#include "Quorvane/modules/DesktopClientRecord.h"

#include <string>

namespace Quorvane::testing {

// The node the tests' desktop program sends from, and its address.
inline const char* const kTestDesktopNode = "TEST-DESKTOP-NODE";
inline const char* const kTestDesktopAddress = "127.0.0.1";

// Records a connected desktop program for the scope's length; the record
// before it comes back afterwards.
class RecordedDesktopClient {
public:
    explicit RecordedDesktopClient(const std::string& node = kTestDesktopNode,
                                   const std::string& address = kTestDesktopAddress)
        : previous_(DesktopClientRecord::Current()), previous_address_(DesktopClientRecord::Address()) {
        DesktopClientRecord::Set(node, address);
    }
    ~RecordedDesktopClient() { DesktopClientRecord::Set(previous_, previous_address_); }
    RecordedDesktopClient(const RecordedDesktopClient&) = delete;
    RecordedDesktopClient& operator=(const RecordedDesktopClient&) = delete;

private:
    std::string previous_;
    std::string previous_address_;
};

}  // namespace Quorvane::testing
