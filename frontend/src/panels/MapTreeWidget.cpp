#include "panels/MapTreeWidget.h"

#include "common/desktop/RibbonTreeWidget.h"
#include "panels/ProtocolPageSupport.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace Quorvane::ui {

MapTreeWidget::MapTreeWidget(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Map"), this));
    tree_ = new RibbonTreeWidget();
    layout->addWidget(protocolpage::FrameAround(tree_, this));
    protocolpage::StyleRegisterTree(tree_);
}

}  // namespace Quorvane::ui
