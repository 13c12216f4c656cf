#pragma once

// Stacked page 3 of the start-up page: the network address of an
// independent master host, checked while typed and sent through the page.

#include "dialogs/startup/NetworkSegment.h"
#include "dialogs/startup/UdpBroadcastInfoObject.h"

#include <QRegExp>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

namespace Quorvane::ui {

class DisableScrollComboBox;

class MasterModifyIp : public QWidget {
    Q_OBJECT

public:
    explicit MasterModifyIp(QWidget* parent = nullptr);

    // adapters: the start-up page's current list.
    void SetMaster(const UdpBroadcastInfoObject::IndependentMasterInfo& master, const AdapterList& adapters);

    QString GetNewIp() const { return new_ip_; }
    QString GetNewMask() const { return new_mask_; }
    QString GetNewGateway() const { return new_gateway_; }
    bool IsPending() const { return is_pending_; }
    void ClearPending() { is_pending_ = false; }
    QString GetErrorText() const { return error_text_; }

    // Test access.
    QLineEdit* IpEdit() const { return ip_edit_; }
    QLineEdit* MaskEdit() const { return mask_edit_; }
    QLineEdit* GatewayEdit() const { return gateway_edit_; }
    QPushButton* SaveButton() const { return save_button_; }
    QLabel* ErrorLabel() const { return error_label_; }
    QLabel* SegmentLabel() const { return segment_label_; }
    DisableScrollComboBox* AdapterBox() const { return adapter_box_; }
    QTextBrowser* Log() const { return log_; }

signals:
    void SignalMasterIpModifyVek(QString local_ip);

public slots:
    void SlotSave();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Validate();
    bool FieldsValid() const;
    bool AdapterInSegment(int index) const;
    void UpdateSegment();
    void SetWarningFor(int index);

    QLineEdit* ip_edit_ = nullptr;
    QLineEdit* mask_edit_ = nullptr;
    QLineEdit* gateway_edit_ = nullptr;
    QLabel* error_label_ = nullptr;
    QTextBrowser* log_ = nullptr;
    QLabel* segment_label_ = nullptr;
    DisableScrollComboBox* adapter_box_ = nullptr;
    QPushButton* save_button_ = nullptr;

    UdpBroadcastInfoObject::IndependentMasterInfo master_;
    QString error_text_;
    QRegExp address_pattern_;
    AdapterList adapters_;
    bool segment_ok_ = false;
    QString new_ip_;
    QString new_mask_;
    QString new_gateway_;
    bool is_pending_ = false;
};

}  // namespace Quorvane::ui
