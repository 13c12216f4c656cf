#pragma once

// Test support for requests that only the connected desktop program may send.

#include "Quorvane/modules/DesktopClientRecord.h"

#include <string>

namespace Quorvane::testing {

// The node the tests' desktop program sends from.
inline const char* const kTestDesktopNode = "TEST-DESKTOP-NODE";

// Records a connected desktop program for the scope's length; the record
// before it comes back afterwards.
class RecordedDesktopClient {
public:
    explicit RecordedDesktopClient(const std::string& node = kTestDesktopNode)
        : previous_(DesktopClientRecord::Current()) {
        DesktopClientRecord::Set(node);
    }
    ~RecordedDesktopClient() { DesktopClientRecord::Set(previous_); }
    RecordedDesktopClient(const RecordedDesktopClient&) = delete;
    RecordedDesktopClient& operator=(const RecordedDesktopClient&) = delete;

private:
    std::string previous_;
};

}  // namespace Quorvane::testing
