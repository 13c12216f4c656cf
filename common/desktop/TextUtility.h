#pragma once

// Small text helpers of the desktop programs: JSON texts of commands, GUIDs,
// dotted versions and IPv4 checks. Outside JSON text is read through the
// bounded reader of common/utility/JsonText (StdStringToJson).

#include "common/utility/JsonText.h"

#include <cstdint>
#include <string>

class QString;

namespace Json {
class Value;
}

namespace Eigen {
template <typename Scalar, int Rows, int Cols, int Options, int MaxRows, int MaxCols>
class Matrix;
}

namespace Quorvane::utility {

namespace desktop {
// The desktop programs write their JSON with three-space indentation and no
// comments (the backend's writer is compact).
std::string JsonToStdString(const Json::Value& value);
}  // namespace desktop

struct CommandGuids {
    std::string guid;
    std::string run_time_guid;
};

// "guid" and "run_time_guid" as texts; a member that is absent, null or not
// a string reads as empty (never throws, whatever the value holds).
CommandGuids GetCommandGuidsFromJson(const Json::Value& value);

// A fresh random UUID: 36 lower-case characters without braces.
std::string CreateGuidString();

// Compares dotted versions part by part (leading digits of each part); only
// the parts both texts have count. False when either text has no parts.
bool IsVersionNotLower(const std::string& a, const std::string& b);

// "a.b.c", or "a.b" when c is empty.
std::string JoinWithDots(const std::string& a, const std::string& b, const std::string& c);

bool IsValidSubnetMask(const QString& mask);

// Dotted IPv4 text to a host-order value; 0 unless the text starts with four
// decimal numbers of 0 to 255 separated by dots.
std::uint32_t Ipv4ToUInt32(const std::string& text);

// True when the address lies strictly between the network and the broadcast
// address of the gateway's subnet.
bool IsHostInSubnet(const std::string& address, const std::string& gateway, const std::string& mask);

// Exactly three elements, each read as float; otherwise false and the target unchanged.
bool EigenVector3fFromJsonArray(Eigen::Matrix<float, 3, 1, 0, 3, 1>& target, const Json::Value& value);

}  // namespace Quorvane::utility
