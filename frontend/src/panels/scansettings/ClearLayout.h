#pragma once

// Empties a layout: nested layouts are emptied too, and every widget loses
// its connections and its parent and is deleted once control is back in
// the event loop.

class QLayout;

namespace Quorvane::ui {

void ClearLayout(QLayout* layout);

}  // namespace Quorvane::ui
