/*
 * Makes up a caption from position and index when it is given none, and reports clicks together
 * with the box itself.
 */
#include "widgets/ProfileCheckBox.h"

namespace Quorvane::ui {

ProfileCheckBox::ProfileCheckBox(QString text, int position, int index) : position_(position), index_(index) {
    if (text.isEmpty()) {
        if (position == 0) {
            text = tr("Top") + QString::number(index);
        } else if (position == 1) {
            text = tr("Bottom") + QString::number(index);
        } else {
            text = QString::number(index);
        }
    }
    setText(text);
    // setChecked() does not emit clicked, so setting the box from code reports nothing.
    connect(this, &QCheckBox::clicked, this, [this](bool checked) { emit CheckBoxClicked(this, checked); });
}

}  // namespace Quorvane::ui
