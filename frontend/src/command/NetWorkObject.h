#pragma once

#include <QMetaType>
#include <QObject>

#include <string>

namespace Quorvane::NetWork {

// The project's network record on its way to the network panel.
class NetWorkObject : public QObject {
    Q_OBJECT

public:
    explicit NetWorkObject(QObject* parent = nullptr);
    NetWorkObject(std::string gateway, std::string mask, std::string ip, QObject* parent = nullptr);
    // Copied member by member: the record travels by value through queued signals.
    NetWorkObject(const NetWorkObject& other);
    NetWorkObject& operator=(const NetWorkObject& other);
    ~NetWorkObject() override;

    std::string gateway;
    std::string mask;
    std::string ip;
};

}  // namespace Quorvane::NetWork

Q_DECLARE_METATYPE(Quorvane::NetWork::NetWorkObject)
