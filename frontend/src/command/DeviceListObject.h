#pragma once

#include <QMetaType>
#include <QObject>

#include <memory>

namespace Quorvane {
class DeviceList;
}

namespace Quorvane::project {

// The project image's device list on its way to the layout views: copies
// share the one list, which the image replaces on its next read.
class DeviceListObject : public QObject {
    Q_OBJECT

public:
    explicit DeviceListObject(QObject* parent = nullptr);
    explicit DeviceListObject(std::shared_ptr<const DeviceList> list, QObject* parent = nullptr);
    // Copied by its pointer: the object travels by value through queued signals.
    DeviceListObject(const DeviceListObject& other);
    DeviceListObject& operator=(const DeviceListObject& other);
    ~DeviceListObject() override;

    // Empty while the image holds no device list.
    const std::shared_ptr<const DeviceList>& GetDeviceList() const { return list_; }

private:
    std::shared_ptr<const DeviceList> list_;
};

}  // namespace Quorvane::project

Q_DECLARE_METATYPE(Quorvane::project::DeviceListObject)
