// A tool's display batch and interactive batch as the desktop program
// receives them; every primitive its kind reads back is written and read
// back into a new one of its kind, which must write the same JSON, and each
// is drawn into a profile plot of a window-less ImGui context. The input is
// also read as one primitive of each kind (each drawn too) and as one handle
// of each kind, and read by the desktop program's own reader, whose batches
// are drawn too. The sensor's readers leave a key of another JSON type to
// the library's conversions, which throw: such an input reads nothing.

// Ahead of the Qt headers the drawer pulls in (a member named like Qt's "slots").
#include "Visual/RectEntityCompoent.h"

#include "Visual/ProfilePrimitiveDrawer.h"
#include "Visual/plot/Plot.h"
#include "Visual/plot/WindowlessImgui.h"
#include "command/DesktopPrimitiveReader.h"
#include "common/primitive/InteractivePrimitiveBatch.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/PrimitiveFactory.h"
#include "common/utility/JsonText.h"

#include <imgui.h>

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quorvane::primitive;

std::string Written(const Primitive& primitive) {
    Json::Value value(Json::objectValue);
    primitive.ConvertToJsonValue(value);
    return Quorvane::utility::JsonToStdString(value);
}

std::string Written(const InteractivePrimitive& handle) {
    Json::Value value(Json::objectValue);
    handle.ConvertToJsonValue(value);
    return Quorvane::utility::JsonToStdString(value);
}

// Only the kinds the sensor reads back: the others report false and keep
// what they were made with.
void ExpectFixedPoint(const Primitive& read) {
    Json::Value written(Json::objectValue);
    read.ConvertToJsonValue(written);
    const auto again = PrimitiveFactory::CreateParameterFromType(read.GetType());
    if (!again) {
        __builtin_trap();
    }
    if (again->ConvertFromJsonValue(written) && Written(*again) != Written(read)) {
        __builtin_trap();
    }
}

void ExpectFixedPoint(const InteractivePrimitive& read) {
    Json::Value written(Json::objectValue);
    read.ConvertToJsonValue(written);
    const auto again = InteractivePrimitiveFactory::CreateParameterFromJson(written);
    if (!again || Written(*again) != Written(read)) {
        __builtin_trap();
    }
}

// One ImGui context with its font atlas and a plot context, for the whole run.
class DrawingFrame {
public:
    DrawingFrame() {
        Quorvane::visual::plot::CreateWindowlessImgui(ImVec2(800, 600));
        Quorvane::visual::plot::CreateContext();
    }
    // Draws every primitive into one plot frame.
    template <class List>
    void Draw(const List& primitives) {
        namespace plot = Quorvane::visual::plot;
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(800, 600));
        ImGui::Begin("Data", nullptr, ImGuiWindowFlags_NoTitleBar);
        plot::SetNextAxesLimits(-20, 20, -20, 20, plot::Cond::kAlways);
        if (plot::BeginPlot("##fuzz", "x(mm)", "z(mm)", ImVec2(780, 580), plot::kPlotEqual)) {
            Quorvane::visual::ProfileAnchor anchor;
            for (const auto& primitive : primitives) {
                if (primitive) {
                    Quorvane::visual::DrawPrimitive(*primitive, anchor);
                }
            }
            plot::EndPlot();
        }
        ImGui::End();
        ImGui::Render();
    }
};

DrawingFrame& Drawing() {
    static DrawingFrame frame;
    return frame;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Json::Value value;
    if (!Quorvane::utility::ParseJsonText(std::string(reinterpret_cast<const char*>(data), size), value)) {
        return 0;
    }
    PrimitiveBatch batch("fuzz");
    bool read = false;
    try {
        read = batch.ConvertFromJsonValue(value);
    } catch (const Json::Exception&) {
        read = false;
    }
    if (read) {
        for (const auto& primitive : batch.GetPrimitives()) {
            ExpectFixedPoint(*primitive);
        }
        std::string text;
        batch.WriteJsonText(text);
        Drawing().Draw(batch.GetPrimitives());
    }
    if (const auto desktop = Quorvane::command::ReadPrimitiveBatch("fuzz", value)) {
        Drawing().Draw(desktop->GetPrimitives());
    }
    InteractivePrimitiveBatch handles("fuzz");
    if (handles.ConvertFromJsonValue(value)) {
        for (const auto& handle : handles.GetPrimitives()) {
            ExpectFixedPoint(*handle);
        }
    }
    std::vector<std::shared_ptr<Primitive>> kinds;
    for (int code = 1; code <= 32; ++code) {
        if (auto primitive =
                PrimitiveFactory::CreateParameterFromType(static_cast<Primitive::PrimitiveType>(code))) {
            try {
                primitive->ConvertFromJsonValue(value);
            } catch (const Json::Exception&) {
                // What was read before the throw stays; it is drawn as it is.
            }
            kinds.push_back(primitive);
        }
    }
    Drawing().Draw(kinds);
    for (int code = 1; code <= 2; ++code) {
        InteractivePrimitiveFactory::CreateParameterFromType(
            static_cast<InteractivePrimitive::PrimitiveType>(code))
            ->ConvertFromJsonValue(value);
    }
    return 0;
}
