// Rendering properties by code and the colour maps behind them.
#include "Visual/PointCloundVisualView/PclVtkVisualizer.h"
#include "Visual/PointCloundVisualView/VisualizerConsole.h"

#include <pcl/common/colors.h>
#include <vtkActor.h>
#include <vtkAlgorithm.h>
#include <vtkDataSet.h>
#include <vtkDataSetMapper.h>
#include <vtkLODActor.h>
#include <vtkLookupTable.h>
#include <vtkPointData.h>
#include <vtkPolyDataNormals.h>
#include <vtkProperty.h>
#include <vtkUnsignedCharArray.h>

namespace Quorvane::visual {
namespace {

// Point scalars that a colour map may recolour (not true colours).
vtkDataArray* MappableScalars(vtkMapper* mapper) {
    // A missing mapper, input or scalar array all end in null, so callers test one result.
    // Unsigned char arrays are taken as finished colours, which VTK by default draws without a
    // lookup table.
    auto* input = mapper != nullptr ? mapper->GetInput() : nullptr;
    auto* scalars = input != nullptr ? input->GetPointData()->GetScalars() : nullptr;
    if (scalars == nullptr || vtkUnsignedCharArray::SafeDownCast(scalars) != nullptr) {
        return nullptr;
    }
    return scalars;
}

// Switches the actor to the colour map numbered by value but keeps the scalar range in use: with a
// range of 0 to 10, a scalar of 5 stays at mid-scale under the new map. Without mappable scalars
// nothing happens, and an unknown map number leaves the old table in place.
void ApplyLookupTable(vtkActor* actor, double value) {
    auto* mapper = actor->GetMapper();
    if (MappableScalars(mapper) == nullptr) {
        return;
    }
    double range[2];
    // GetRange() points into the old table, so the two numbers are copied before that table can be
    // replaced below.
    const double* old = mapper->GetLookupTable()->GetRange();
    range[0] = old[0];
    range[1] = old[1];
    mapper->ScalarVisibilityOn();
    mapper->SetScalarRange(range);
    vtkSmartPointer<vtkLookupTable> table;
    if (PclVtkVisualizer::getColormapLUT(static_cast<int>(value), table)) {
        table->SetRange(range);
        mapper->SetLookupTable(table);
    }
}

// Acts only on the value 6, which refits the table to the data: scalars running from 2.5 to 9 give
// exactly that range. A later ApplyLookupTable reads the range back from the table and so keeps
// it.
void ApplyLookupTableRange(vtkActor* actor, double value) {
    auto* mapper = actor->GetMapper();
    auto* scalars = MappableScalars(mapper);
    if (scalars == nullptr || static_cast<int>(value) != 6) {
        return;
    }
    double range[2];
    scalars->GetRange(range, 0);
    mapper->GetLookupTable()->SetRange(range);
    // Makes the mapper take its range from the table; otherwise its own scalar range would still
    // decide the colours.
    mapper->UseLookupTableScalarRangeOn();
}

// The codes clouds and shapes share; false when the code is not one of them.
bool ApplySharedProperty(vtkActor* actor, int property, double value) {
    switch (property) {
        case 0:
            actor->GetProperty()->SetPointSize(static_cast<float>(value));
            return true;
        case 1:
            actor->GetProperty()->SetOpacity(value);
            return true;
        case 2:
            actor->GetProperty()->SetLineWidth(static_cast<float>(value));
            return true;
        // Codes 8 and 9 report true even when the actor has no mappable scalars and nothing
        // changed, since true only means that the code was recognised.
        case 8:
            ApplyLookupTable(actor, value);
            return true;
        case 9:
            ApplyLookupTableRange(actor, value);
            return true;
        default:
            return false;
    }
}

// The shape's actor; null (with a log line when the id is unknown) otherwise.
vtkActor* FindShapeActor(const PclVtkVisualizer::ShapeMap& shapes, const std::string& id) {
    auto it = shapes.find(id);
    if (it == shapes.end()) {
        PrintError("[setShapeRenderingProperties] Could not find any shape with id <%s>!\n", id.c_str());
        return nullptr;
    }
    // An entry of another kind, such as a 2-D actor, casts to null, and both shape setters then
    // return false.
    return vtkActor::SafeDownCast(it->second);
}

}  // namespace

// Makes a fresh table: hue ramps for 0 to 3, grey for 4, blue through white to red for 5 and
// Viridis for 7. The caller's pointer is replaced even when the type is unknown, so the table is
// meant for use only after a true result. The scalar range is left to the caller, as
// ApplyLookupTable does.
bool PclVtkVisualizer::getColormapLUT(int type, vtkSmartPointer<vtkLookupTable>& table) {
    table = vtkSmartPointer<vtkLookupTable>::New();
    switch (type) {
        case 0:
            // Hue 0 is red and 0.667 is blue, so low scalars are red and high ones blue, with
            // green between. Type 1 runs the other way.
            table->SetHueRange(0, 0.667);
            table->SetSaturationRange(1, 1);
            table->SetAlphaRange(1, 1);
            break;
        case 1:
            table->SetHueRange(0.667, 0);
            table->SetSaturationRange(1, 1);
            table->SetAlphaRange(1, 1);
            break;
        case 2:
            // The full hue circle starts and ends at red, so the lowest and highest scalars look
            // alike.
            table->SetHueRange(0, 1);
            table->SetSaturationRange(1, 1);
            table->SetAlphaRange(1, 1);
            break;
        case 3:
            table->SetHueRange(1, 0);
            table->SetSaturationRange(1, 1);
            table->SetAlphaRange(1, 1);
            break;
        case 4:
            // Zero saturation removes all colour, leaving only the value ramp from black to white.
            table->SetValueRange(0, 1);
            table->SetHueRange(0, 0);
            table->SetSaturationRange(0, 0);
            table->SetAlphaRange(1, 1);
            break;
        case 5:
            table->SetSaturationRange(1, 1);
            table->SetAlphaRange(1, 1);
            table->SetNumberOfTableValues(256);
            for (int i = 0; i < 256; ++i) {
                // The first half fades blue to white and the second white to red: entry 0 is (0,
                // 0, 1), entry 64 (0.5, 0.5, 1), entry 128 white and entry 192 (1, 0.5, 0.5). The
                // weight ends at 127/128, so the last entry is just short of pure red.
                if (i < 128) {
                    const double w = i / 128.0;
                    table->SetTableValue(i, w, w, 1.0, 1.0);
                } else {
                    const double w = (i - 128) / 128.0;
                    table->SetTableValue(i, 1.0, 1.0 - w, 1.0 - w, 1.0);
                }
            }
            break;
        case 7:
            table->SetSaturationRange(1, 1);
            table->SetAlphaRange(1, 1);
            // The table is given the size of PCL's map, so each colour is copied once with no
            // resampling.
            table->SetNumberOfTableValues(static_cast<vtkIdType>(pcl::ViridisLUT::size()));
            for (std::size_t i = 0; i < pcl::ViridisLUT::size(); ++i) {
                const pcl::RGB c = pcl::ViridisLUT::at(i);
                // PCL keeps channels as 0 to 255 and the table wants 0 to 1, so 51 becomes 0.2.
                table->SetTableValue(static_cast<vtkIdType>(i), c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0);
            }
            break;
        default:
            PrintWarning("[pcl::visualization::getColormapLUT] Requested colormap type does not exist!\n");
            return false;
    }
    // Entries set by hand must survive Build(); the ramps are built here.
    if (type != 5 && type != 7) {
        table->Build();
    }
    return true;
}

// Tries the codes shared with shapes first, and only a code not found there reaches the switch
// below. An unknown id, a missing actor or an unknown code returns false.
bool PclVtkVisualizer::setPointCloudRenderingProperties(int property, double value, const std::string& id) {
    auto it = cloud_actors_->find(id);
    if (it == cloud_actors_->end()) {
        PrintError(
            "[setPointCloudRenderingProperties] Could not find any PointCloud datasets with id <%s>!\n",
            id.c_str());
        return false;
    }
    vtkLODActor* actor = it->second.actor;
    if (actor == nullptr) {
        return false;
    }
    if (ApplySharedProperty(actor, property, value)) {
        actor->Modified();
        return true;
    }
    switch (property) {
        case 6:
            break;
        case 10:
            // Any non-zero value turns culling on, 0.5 included.
            actor->GetProperty()->SetBackfaceCulling(value != 0 ? 1 : 0);
            break;
        default:
            PrintError("[setPointCloudRenderingProperties] Unknown property (%d) specified!\n", property);
            return false;
    }
    actor->Modified();
    return true;
}

// Numeric overload for shapes, with the same order as for clouds: shared codes first, then those
// that only shapes have. Code 3 fails without the log line that unknown codes produce.
bool PclVtkVisualizer::setShapeRenderingProperties(int property, double value, const std::string& id) {
    vtkActor* actor = FindShapeActor(*shape_actors_, id);
    if (actor == nullptr) {
        return false;
    }
    if (ApplySharedProperty(actor, property, value)) {
        actor->Modified();
        return true;
    }
    switch (property) {
        case 3:
            return false;
        case 5: {
            // The value is cut to an integer, so 1.9 selects wireframe. A number outside 0 to 2
            // keeps the current representation, and the call still returns true.
            const int v = static_cast<int>(value);
            if (v == 0) {
                actor->GetProperty()->SetRepresentationToPoints();
            } else if (v == 1) {
                actor->GetProperty()->SetRepresentationToWireframe();
            } else if (v == 2) {
                actor->GetProperty()->SetRepresentationToSurface();
            }
            break;
        }
        case 7: {
            const int v = static_cast<int>(value);
            // Gouraud and Phong shading interpolate from point normals, so an input without them
            // gets a normals filter in front of the mapper. Flat shading needs none.
            if (v == 1 || v == 2) {
                auto* mapper = actor->GetMapper();
                auto* input = mapper != nullptr ? mapper->GetInput() : nullptr;
                if (input != nullptr && input->GetPointData()->GetNormals() == nullptr) {
                    PrintInfo(
                        "[PclVtkVisualizer::setShapeRenderingProperties] Normals do not exist in the "
                        "dataset, but %s shading was requested. Estimating normals...\n",
                        v == 1 ? "Gouraud" : "Phong");
                    auto* dataSetMapper = vtkDataSetMapper::SafeDownCast(mapper);
                    vtkAlgorithm* producer = mapper->GetInputAlgorithm();
                    if (dataSetMapper != nullptr) {
                        vtkNew<vtkPolyDataNormals> normals;
                        // With an upstream algorithm the filter joins its port, so later updates
                        // still flow through; otherwise it works on the current data object.
                        if (producer != nullptr && producer->GetNumberOfOutputPorts() > 0) {
                            normals->SetInputConnection(producer->GetOutputPort());
                        } else {
                            normals->SetInputData(input);
                        }
                        // This connection also keeps the filter alive once the local pointer goes
                        // out of scope.
                        dataSetMapper->SetInputConnection(normals->GetOutputPort());
                    }
                }
            }
            if (v == 0) {
                actor->GetProperty()->SetInterpolationToFlat();
            } else if (v == 1) {
                actor->GetProperty()->SetInterpolationToGouraud();
            } else if (v == 2) {
                actor->GetProperty()->SetInterpolationToPhong();
            }
            break;
        }
        default:
            PrintError("[setShapeRenderingProperties] Unknown property (%d) specified!\n", property);
            return false;
    }
    actor->Modified();
    return true;
}

// Colour overload, which accepts only code 4. The id is looked up first, so an unknown id is
// reported before a wrong code.
bool PclVtkVisualizer::setShapeRenderingProperties(int property, double red, double green, double blue,
                                                   const std::string& id) {
    vtkActor* actor = FindShapeActor(*shape_actors_, id);
    if (actor == nullptr) {
        return false;
    }
    if (property != 4) {
        PrintError("[setShapeRenderingProperties] Unknown property (%d) specified!\n", property);
        return false;
    }
    // A component above 1.0 only brings a warning; the colour is still passed on.
    if (red > 1.0 || green > 1.0 || blue > 1.0) {
        PrintWarning("[setShapeRenderingProperties] Colors go from 0.0 to 1.0!\n");
    }
    if (actor->GetMapper() != nullptr) {
        // Visible scalars would hide the property colour set next.
        actor->GetMapper()->ScalarVisibilityOff();
    }
    auto* p = actor->GetProperty();
    p->SetColor(red, green, blue);
    p->SetEdgeColor(red, green, blue);
    // A high ambient share keeps the colour visible on faces turned away from the light.
    p->SetAmbient(0.8);
    p->SetDiffuse(0.8);
    p->SetSpecular(0.8);
    actor->Modified();
    return true;
}

}  // namespace Quorvane::visual
