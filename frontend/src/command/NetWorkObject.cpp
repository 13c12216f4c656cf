/*
 * Builds, copies and assigns a record of three address strings; QObject itself cannot be copied,
 * so both copy operations handle only the strings.
 */
#include "command/NetWorkObject.h"

#include <utility>

namespace Quorvane::NetWork {

NetWorkObject::NetWorkObject(QObject* parent) : QObject(parent) {}

NetWorkObject::NetWorkObject(std::string gatewayAddress, std::string maskAddress, std::string ipAddress,
                             QObject* parent)
    : QObject(parent),
      gateway(std::move(gatewayAddress)),
      mask(std::move(maskAddress)),
      ip(std::move(ipAddress)) {}

// The copy starts without a parent, so its holder must manage its lifetime.
NetWorkObject::NetWorkObject(const NetWorkObject& other)
    : QObject(nullptr), gateway(other.gateway), mask(other.mask), ip(other.ip) {}

// The target keeps its own parent.
NetWorkObject& NetWorkObject::operator=(const NetWorkObject& other) {
    gateway = other.gateway;
    mask = other.mask;
    ip = other.ip;
    return *this;
}

NetWorkObject::~NetWorkObject() = default;

}  // namespace Quorvane::NetWork
