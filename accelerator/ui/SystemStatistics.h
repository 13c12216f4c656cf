#pragma once

// The "Statistics" page: the connected accelerator's processor, memory and
// network figures as one name/value table, rebuilt from every update.

#include "accelerator/logic/AcceleratorMetaTypes.h"

#include <QWidget>

namespace Quorvane::ALogic {
class ATimerAndControler;
}

namespace Quorvane::ui {

class RibbonTreeWidget;

class SystemStatistics : public QWidget {
    Q_OBJECT

public:
    explicit SystemStatistics(QWidget* parent);

    void ConnectTo(ALogic::ATimerAndControler& controller);
    RibbonTreeWidget* GetTable() const { return table_; }

public slots:
    void OnARuntimeInfoChanged(Accelerator::RuntimeInfoModel runtime_info);
    void OnDisConnect();

private:
    RibbonTreeWidget* table_ = nullptr;
};

}  // namespace Quorvane::ui
