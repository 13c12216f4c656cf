#pragma once

// The PROFINET page of the Ethernet output page: the device name, the
// sensor's addresses, the data map the field bus carries and the device
// description download. Only the enable state is sent.

#include <QWidget>

#include <memory>

class QLabel;

namespace Quorvane::outpro {
class IProtocol;
}

namespace Quorvane::ui {

class RibbonButton;
class RibbonTreeWidget;

class Profinet : public QWidget {
    Q_OBJECT

public:
    explicit Profinet(QWidget* parent);

    void UpdateProtocolInfoToUI(const std::shared_ptr<outpro::IProtocol>& protocol);
    // False when nothing went out.
    bool SetOutputEnable(bool enable);

    QLabel* GetDeviceNameLabel() const { return device_name_; }
    QLabel* GetIpLabel() const { return ip_; }
    QLabel* GetMaskLabel() const { return mask_; }
    QLabel* GetGatewayLabel() const { return gateway_; }
    RibbonTreeWidget* GetMapTree() const { return tree_; }
    RibbonButton* GetDownloadButton() const { return download_; }

private:
    void SlotDownloadGsdClicked();

    QLabel* device_name_ = nullptr;
    QLabel* ip_ = nullptr;
    QLabel* mask_ = nullptr;
    QLabel* gateway_ = nullptr;
    RibbonButton* download_ = nullptr;
    RibbonTreeWidget* tree_ = nullptr;
};

}  // namespace Quorvane::ui
