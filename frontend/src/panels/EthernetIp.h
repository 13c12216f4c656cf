#pragma once

// The EtherNet/IP page of the Ethernet output page: as the PROFINET page,
// with the byte order and its own description file.

#include <QWidget>

#include <memory>

class QLabel;

namespace Quorvane::outpro {
class IProtocol;
}

namespace Quorvane::ui {

class DisableScrollComboBox;
class MapTreeWidget;
class RibbonButton;

class EthernetIp : public QWidget {
    Q_OBJECT

public:
    explicit EthernetIp(QWidget* parent);

    void UpdateProtocolInfoToUI(const std::shared_ptr<outpro::IProtocol>& protocol);
    // False when nothing went out.
    bool SetOutputEnable(bool enable);

    QLabel* GetDeviceNameLabel() const { return device_name_; }
    QLabel* GetIpLabel() const { return ip_; }
    DisableScrollComboBox* GetByteOrderBox() const { return byte_order_; }
    MapTreeWidget* GetMapView() const { return map_; }

private:
    void SlotDownloadEdsClicked();
    void SlotByteOrderChanged(int index);
    void ShowByteOrder(int index);

    QLabel* device_name_ = nullptr;
    QLabel* ip_ = nullptr;
    QLabel* mask_ = nullptr;
    QLabel* gateway_ = nullptr;
    DisableScrollComboBox* byte_order_ = nullptr;
    RibbonButton* download_ = nullptr;
    MapTreeWidget* map_ = nullptr;
};

}  // namespace Quorvane::ui
