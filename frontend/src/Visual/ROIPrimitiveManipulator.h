#pragma once

// The active-area rectangle of the profile plot while ROI editing is on: a
// module that ProfilerProcess starts and shuts down with ROI display.
// Dragging one of its nine handles resizes or moves the rectangle inside
// the measuring range and reports the area to the scan settings panel.

#include "Visual/ROIRectEntityCompoent.h"
#include "common/utility/Module.h"

#include <functional>
#include <memory>

namespace Quorvane::visual {

class ROIPrimitiveManipulator : public utility::Module<ROIPrimitiveManipulator> {
public:
    ~ROIPrimitiveManipulator() override = default;

    // The active-area model's twelve values, or the fallback ones.
    static ActiveAreaValues GetActiveAreaValues();
    void RebuildFromActiveArea();
    void RebuildFromValues(const ActiveAreaValues& values);
    // Inside the profile plot, every paint.
    void DrawAndEdit();

    const ROIRectEntityCompoent* GetRect() const { return rect_.get(); }
    // Whether the last area read had a value that is no number (nothing is drawn then).
    bool IsHidden() const { return hidden_; }
    // Where the four triples go while a handle is dragged; the hub by default.
    void SetChangeSink(std::function<void(const RoiTriples&)> sink) { sink_ = std::move(sink); }

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    friend class utility::Module<ROIPrimitiveManipulator>;
    ROIPrimitiveManipulator() = default;

    std::shared_ptr<ROIRectEntityCompoent> rect_;
    ActiveAreaValues values_ = kFallbackActiveArea;
    bool hidden_ = false;  // the area read was not finite
    std::function<void(const RoiTriples&)> sink_;
};

}  // namespace Quorvane::visual
