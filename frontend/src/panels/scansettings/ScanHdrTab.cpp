/*
 * Edits the HDR settings: a K position and value, and three shares T1, T2 and T3 that divide 100
 * between two slider handles. Moving a control first changes only the neighbouring boxes; SendHDR
 * then reads the boxes, stores what differs in the model and sends it. UpdateHDRToUI goes the
 * other way with signals blocked, and also takes back an edit made while the channel is busy.
 * ApplySeries decides by sensor family which of the two blocks is shown and whether the page
 * becomes a tab.
 */
#include "panels/scansettings/ScanHdrTab.h"

#include "common/desktop/RangeSlider.h"
#include "common/desktop/RibbonInputs.h"
#include "panels/scanmodels/HDRParameterModel.h"
#include "panels/scansettings/ScanModelAccess.h"
#include "shell/LogicModule.h"
#include "shell/UISignalsAndSlots.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Quorvane::ui {

using namespace scanpanel;

namespace {

std::shared_ptr<scan::HDRParameterModel> Hdr() {
    return ModelOf<scan::HDRParameterModel>(ScanHdrTab::kHdrGuid);
}

// The module is asked only while it is alive; without it the panel counts as writable.
bool ReadOnly() {
    return Alive<logic::LogicModule>() && logic::LogicModule::Instance().IsReadOnly();
}

// setValue clamps to the box's range, so a T box, limited to 1 to 98, shows 1 for a 0.
void SetBox(QSpinBox* box, int value) {
    const QSignalBlocker block(box);
    box->setValue(value);
}

}  // namespace

// Fills the page but does not add it to the tabs; that is left to AddTab. The page must already
// have a QVBoxLayout.
ScanHdrTab::ScanHdrTab(ScanRefreshTable& refresh, QTabWidget* tabs, QWidget* page, QObject* parent)
    : QObject(parent), tabs_(tabs), page_(page) {
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    enable_ = new RibbonCheckBox(tr("HDR:"), page);
    layout->addWidget(enable_);
    layout->addWidget(new QLabel(tr("*When HDR is enabled, the laser needs to be set 'Normally'."), page));

    k_block_ = new QWidget(page);
    auto* kLayout = new QVBoxLayout(k_block_);
    kLayout->setContentsMargins(0, 0, 0, 0);
    auto* kGrid = new QGridLayout;
    kGrid->addWidget(new QLabel(tr("K Position:"), k_block_), 0, 0);
    k_position_ = new DisableScrollComboBox(k_block_);
    k_position_->addItem(tr("medium"));
    kGrid->addWidget(k_position_, 0, 1);
    kLayout->addLayout(kGrid);
    auto* kRow = new QHBoxLayout;
    kRow->addWidget(new QLabel(tr("K Value:"), k_block_));
    k_slider_ = new DisableScrollSlider(Qt::Horizontal, k_block_);
    k_value_ = new RibbonSpinBox(k_block_);
    kRow->addWidget(k_slider_, 3);
    kRow->addWidget(k_value_, 1);
    kLayout->addLayout(kRow);
    layout->addWidget(k_block_);

    t_block_ = new QWidget(page);
    auto* tLayout = new QVBoxLayout(t_block_);
    tLayout->setContentsMargins(0, 0, 0, 0);
    auto* tGrid = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        tGrid->addWidget(new QLabel(QString("T%1:").arg(i + 1), t_block_), 0, i * 2);
        auto* box = new RibbonSpinBox(t_block_);
        box->setReadOnly(true);
        // Three shares of at least 1 that add up to 100 leave at most 98 for one of them. The
        // boxes are read-only because the handles are what keeps the sum right.
        box->setRange(1, 98);
        t_[static_cast<std::size_t>(i)] = box;
        tGrid->addWidget(box, 0, i * 2 + 1);
    }
    tLayout->addLayout(tGrid);
    layout->addWidget(t_block_);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->setSpacing(0);
    range_ = new RangeSlider(Qt::Horizontal, RangeSlider::kBothHandles, page);
    // The limits keep the outer shares at 1 or more: a lower handle at 1 gives T1 = 1, an upper
    // handle at 99 gives T3 = 1.
    range_->SetRange(1, 99);
    rangeRow->addWidget(range_);
    layout->addLayout(rangeRow);

    // A handle dropped onto the other moves it one step, signals
    // blocked, so the push does not come back as a new change.
    connect(
        range_, &RangeSlider::lowerValueChanged, this,
        [this](int lower) {
            // With the upper handle at 60, a lower handle dropped on 60 goes back to 59, giving T1
            // = 59 and T2 = 1. T3 depends on the upper handle alone and is not touched.
            const int upper = range_->GetUpperValue();
            if (lower == upper) {
                const QSignalBlocker block(range_);
                range_->setLowerValue(upper - 1);
                lower = range_->GetLowerValue();
            }
            SetBox(t_[1], upper - lower);
            SetBox(t_[0], lower);
        },
        Qt::DirectConnection);
    connect(
        range_, &RangeSlider::upperValueChanged, this,
        [this](int upper) {
            // With the lower handle at 30, moving the upper one to 70 gives T2 = 70 - 30 = 40 and
            // T3 = 100 - 70 = 30. Dropped onto 30, it moves on to 31, so T2 is 1 and T3 is 69.
            const int lower = range_->GetLowerValue();
            if (upper == lower) {
                const QSignalBlocker block(range_);
                range_->setUpperValue(lower + 1);
                upper = range_->GetUpperValue();
            }
            SetBox(t_[1], upper - t_[0]->value());
            SetBox(t_[2], 100 - upper);
        },
        Qt::DirectConnection);
    // SendHDR reads the K box and not the slider, so the box has to follow each slider step before
    // the release sends it.
    connect(k_slider_, &QSlider::valueChanged, this, [this](int value) { SetBox(k_value_, value); });
    // Sending on release makes one command out of a whole drag.
    connect(range_, &RangeSlider::sliderReleased, this, &ScanHdrTab::SendHDR, Qt::DirectConnection);
    // clicked is emitted for user clicks and not for setChecked, so a refresh cannot send through
    // it.
    connect(enable_, &QCheckBox::clicked, this, &ScanHdrTab::SendHDR, Qt::DirectConnection);
    connect(
        k_position_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { SendHDR(); },
        Qt::DirectConnection);
    connect(k_value_, &QSpinBox::editingFinished, this, &ScanHdrTab::SendHDR, Qt::DirectConnection);
    connect(k_slider_, &QSlider::sliderReleased, this, &ScanHdrTab::SendHDR, Qt::DirectConnection);
    refresh[kHdrGuid] = [this] { UpdateHDRToUI(); };
}

// Can be called repeatedly: the page is added once, and the enabled state is worked out again on
// each call, so it follows a change of the read-only state.
void ScanHdrTab::AddTab() {
    if (tabs_->indexOf(page_) < 0) {
        tabs_->addTab(page_, tr("HDR"));
    }
    tabs_->setTabEnabled(tabs_->indexOf(page_), !ReadOnly());
}

// Family 25 without full image settings works with K, and family 24 with them works with the T
// shares. Family 25 with full image settings changes nothing. In the remaining cases the page is
// hidden unless it is already a tab; no branch removes a tab once it is added.
void ScanHdrTab::ApplySeries(int family, bool fullImageSettings) {
    if (family == 25 && !fullImageSettings) {
        t_block_->hide();
        range_->hide();
        AddTab();
    } else if (family == 24 && fullImageSettings) {
        AddTab();
        k_block_->hide();
        range_->show();
    } else if (family != 25 && tabs_->indexOf(page_) < 0) {
        page_->hide();
    }
}

void ScanHdrTab::SendHDR() {
    const auto model = Hdr();
    if (!model) {
        return;
    }
    if (!ChannelIdle()) {
        UpdateHDRToUI();
        return;
    }
    bool changed = false;
    // Assigns only on a difference and remembers it, so leaving a field without changing it sends
    // nothing.
    const auto store = [&changed](auto& field, auto value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    store(model->hdr_enabled, enable_->isChecked());
    const int index = k_position_->currentIndex();
    // Translates the combo row into the model's position. A row not in the table, such as -1 from
    // an empty combo, leaves the position as it was.
    const auto position = model->k_position_order.find(index);
    if (position != model->k_position_order.end()) {
        store(model->k_position, static_cast<std::uint16_t>(position->second));
    }
    // Clamping comes before the cast because a 16-bit value wraps: 70000 would turn into 4464.
    store(model->k_value, static_cast<std::uint16_t>(std::clamp(k_value_->value(), 0, 65535)));
    store(model->t1, t_[0]->value());
    store(model->t2, t_[1]->value());
    store(model->t3, t_[2]->value());
    if (changed) {
        model->SendModelToBackend(nullptr);
    }
}

void ScanHdrTab::UpdateHDRToUI() {
    const auto model = Hdr();
    if (!model) {
        return;
    }
    {
        // Clearing and refilling the combo changes its index, and each change would call SendHDR
        // halfway through this update.
        const QSignalBlocker block(k_position_);
        k_position_->clear();
        for (const auto& [key, name] : model->k_position_names) {
            k_position_->addItem(QString::fromStdString(name));
        }
        // The reverse of the lookup in SendHDR: searches for the row whose position equals the
        // model's. Without a match the row left by the refill stays.
        for (const auto& [index, position] : model->k_position_order) {
            if (position == model->k_position) {
                k_position_->setCurrentIndex(index);
                break;
            }
        }
    }
    {
        const QSignalBlocker block(enable_);
        enable_->setChecked(model->hdr_enabled);
    }
    {
        const QSignalBlocker sliderBlock(k_slider_);
        const QSignalBlocker boxBlock(k_value_);
        // Both ranges are set before the values, which would otherwise be clamped to the old
        // limits.
        k_slider_->setRange(model->k_value_min, model->k_value_max);
        k_value_->setRange(model->k_value_min, model->k_value_max);
        k_slider_->setValue(model->k_value);
        k_value_->setValue(model->k_value);
    }
    SetBox(t_[0], model->t1);
    SetBox(t_[1], model->t2);
    SetBox(t_[2], model->t3);
    range_->setEnabled(model->hdr_enabled);
    for (QSpinBox* box : t_) {
        box->setEnabled(model->hdr_enabled);
    }
    // The handles can show the shares only if they add up to 100: 20, 30 and 50 put them at 20 and
    // 20 + 30 = 50. With any other sum they stay where they are and only the boxes show the model.
    // Signals are blocked so that the handle code does not recalculate the boxes just filled.
    if (model->t1 + model->t2 + model->t3 == 100) {
        const QSignalBlocker block(range_);
        range_->setLowerValue(model->t1);
        range_->setUpperValue(model->t1 + model->t2);
    }
}

}  // namespace Quorvane::ui
