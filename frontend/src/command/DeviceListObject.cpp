#include "command/DeviceListObject.h"

#include <utility>

namespace Quorvane::project {

DeviceListObject::DeviceListObject(QObject* parent) : QObject(parent) {}

DeviceListObject::DeviceListObject(std::shared_ptr<const DeviceList> list, QObject* parent)
    : QObject(parent), list_(std::move(list)) {}

DeviceListObject::DeviceListObject(const DeviceListObject& other) : QObject(nullptr), list_(other.list_) {}

DeviceListObject& DeviceListObject::operator=(const DeviceListObject& other) {
    list_ = other.list_;
    return *this;
}

DeviceListObject::~DeviceListObject() = default;

}  // namespace Quorvane::project
