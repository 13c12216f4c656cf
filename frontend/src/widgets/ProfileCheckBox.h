#pragma once

// A check box for one profile choice of the view toolbar: the whole top or
// bottom profile, or one sensor's (then it carries the sensor's device id).

#include <QCheckBox>
#include <QString>

#include <string>

namespace Quorvane::ui {

class ProfileCheckBox : public QCheckBox {
    Q_OBJECT

public:
    // An empty text becomes "Top<index>" (position 0), "Bottom<index>"
    // (position 1) or the index alone.
    ProfileCheckBox(QString text, int position, int index);

    int GetPosition() const { return position_; }
    int GetIndex() const { return index_; }
    const std::string& GetDeviceId() const { return device_id_; }
    void SetDeviceId(std::string id) { device_id_ = std::move(id); }

signals:
    void CheckBoxClicked(Quorvane::ui::ProfileCheckBox* ProfilePos, bool checked);

private:
    int position_ = 0;
    int index_ = 0;
    std::string device_id_;
};

}  // namespace Quorvane::ui
