#include "Visual/PointCloundVisualView/PointCloudExport.h"

#include "Visual/PointCloundVisualView/CloudImageWriters.h"
#include "Visual/PointCloundVisualView/FrameDecoding/PointCloudFrameDecoder.h"

#include <pcl/io/pcd_io.h>
#include <pcl/io/ply_io.h>
#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSTLWriter.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <exception>

namespace Quorvane::visual {
namespace {

enum class Kind { kTiff, kBrightnessBmp, kBrightnessTiff, kDepth16, kDepth32, kPcd, kPly };

struct KindRow {
    const char* text;
    Kind kind;
    std::size_t cut;  // characters of the path replaced by the cloud's ending
    const char* ending;
    bool needs_intensity;
};

constexpr KindRow kKinds[] = {
    {".tiff", Kind::kTiff, 5, ".tiff", false},
    {"brightness.bmp", Kind::kBrightnessBmp, 4, ".bmp", true},
    {"brightness.tiff", Kind::kBrightnessTiff, 5, ".tiff", true},
    {"depth.tiff-16", Kind::kDepth16, 8, "-16bit.tiff", false},
    {"depth.tiff-32", Kind::kDepth32, 8, "-32bit.tiff", false},
    {".pcd", Kind::kPcd, 4, ".pcd", false},
    {".ply", Kind::kPly, 4, ".ply", false},
};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Writes through a temporary name beside the target, renamed over it only
// when the writer reports success.
template <class Write>
bool WriteThroughTemporary(const std::string& name, std::string& problem, Write write) {
    const std::string temporary = name + ".part";
    bool ok = false;
    try {
        ok = write(temporary);
    } catch (const std::exception& e) {
        problem = name + ": " + e.what();
    }
    if (ok && std::rename(temporary.c_str(), name.c_str()) == 0) {
        return true;
    }
    std::remove(temporary.c_str());
    if (problem.empty()) {
        problem = name + " could not be written";
    }
    return false;
}

template <class Point>
void Fill(const FramePointCloud& source, pcl::PointCloud<Point>& cloud) {
    cloud.width = source.columns;
    cloud.height = source.rows;
    cloud.points.resize(source.points.size());
    bool dense = true;
    for (std::size_t i = 0; i < source.points.size(); ++i) {
        Point& p = cloud.points[i];
        p.x = static_cast<float>(source.points[i][0]);
        p.y = static_cast<float>(source.points[i][1]);
        p.z = static_cast<float>(source.points[i][2]);
        dense = dense && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        if constexpr (std::is_same_v<Point, pcl::PointXYZRGB>) {
            const std::uint8_t v =
                i < source.intensity.size() ? static_cast<std::uint8_t>(source.intensity[i]) : 0;
            p.r = p.g = p.b = v;
            p.a = 255;
        }
    }
    cloud.is_dense = dense;
}

template <class Point>
bool WriteKind(Kind kind, const std::string& name, const pcl::PointCloud<Point>& cloud,
               const PointCloudExportOptions& options) {
    switch (kind) {
        case Kind::kTiff:
            return WriteCloudTiff32(name, cloud);
        case Kind::kDepth16:
            return WriteCloudDepthTiff16(name, cloud, options.depth_range_min, options.depth_range_max);
        case Kind::kDepth32:
            return WriteCloudDepthTiff32(name, cloud);
        case Kind::kPcd:
            return pcl::PCDWriter().writeASCII(name, cloud, 8) == 0;
        case Kind::kPly:
            return pcl::PLYWriter().write(name, cloud, false, true) == 0;
        case Kind::kBrightnessBmp:
        case Kind::kBrightnessTiff:
            if constexpr (std::is_same_v<Point, pcl::PointXYZRGB>) {
                return kind == Kind::kBrightnessBmp ? WriteBrightnessBmp(name, cloud)
                                                    : WriteBrightnessTiff(name, cloud);
            }
            return false;
    }
    return false;
}

PointCloudExportOutcome WriteStl(const std::string& path, const FrameMulitPointCloud& frame,
                                 const PointCloudExportOptions& options) {
    PointCloudExportOutcome outcome;
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<std::uint32_t, 3>> triangles;
    const std::size_t total = frame.clouds.size();
    for (std::size_t k = 0; k < total; ++k) {
        if (options.cancel != nullptr && options.cancel->load()) {
            outcome.cancelled = true;
            return outcome;
        }
        FramePointCloud& cloud = *frame.clouds[k];
        if (!cloud.is_grid) {
            outcome.problem = "cloud " + std::to_string(k) + " is a point list, not a grid: no mesh";
            return outcome;
        }
        cloud.BuildGridMesh();
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (const auto& t : cloud.mesh_triangles) {
            triangles.push_back({base + t[2], base + t[1], base + t[0]});
        }
        for (const auto& v : cloud.mesh_vertices) {
            vertices.push_back(
                {static_cast<float>(v[0]), static_cast<float>(v[2]), static_cast<float>(v[1])});
        }
        if (options.progress) {
            options.progress(k + 1, total);
        }
    }
    if (WriteThroughTemporary(path, outcome.problem, [&](const std::string& name) {
            return WriteStlFile(name, vertices, triangles);
        })) {
        outcome.written.push_back(path);
    }
    return outcome;
}

}  // namespace

std::string CloudSuffix(std::size_t index) {
    return index == 0 ? "-Top" : (index == 1 ? "-Bottom" : "-" + std::to_string(index));
}

bool WriteStlFile(const std::string& path, const std::vector<std::array<float, 3>>& vertices,
                  const std::vector<std::array<std::uint32_t, 3>>& triangles) {
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    points->SetNumberOfPoints(static_cast<vtkIdType>(vertices.size()));
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        points->SetPoint(static_cast<vtkIdType>(i), vertices[i][0], vertices[i][1], vertices[i][2]);
    }
    vtkNew<vtkCellArray> cells;
    for (const auto& t : triangles) {
        if (t[0] >= vertices.size() || t[1] >= vertices.size() || t[2] >= vertices.size()) {
            return false;
        }
        const vtkIdType ids[3] = {t[0], t[1], t[2]};
        cells->InsertNextCell(3, ids);
    }
    vtkNew<vtkPolyData> mesh;
    mesh->SetPoints(points);
    mesh->SetPolys(cells);
    vtkNew<vtkSTLWriter> writer;
    writer->SetInputData(mesh);
    writer->SetFileTypeToBinary();
    writer->SetFileName(path.c_str());
    return writer->Write() == 1 && writer->GetErrorCode() == 0;
}

PointCloudExportOutcome SavePointCloudData(const std::string& path,
                                           const std::shared_ptr<const std::string>& frame,
                                           const std::string& kind, const PointCloudExportOptions& options) {
    PointCloudExportOutcome outcome;
    if (!frame || frame->empty()) {
        outcome.problem = "there is no frame to export";
        return outcome;
    }
    std::string error;
    const auto [decoded, clouds] = PointCloudFrameDecoder::DecodeRawFrame(frame, &error);
    if (!decoded || !clouds || clouds->clouds.empty()) {
        outcome.problem = decoded ? "the frame holds no cloud" : "the frame does not decode: " + error;
        return outcome;
    }
    for (const auto& cloud : clouds->clouds) {
        PointCloudFrameDecoder::ConvertRawValues(*cloud);
    }
    const bool coloured = clouds->clouds.back()->has_intensity;
    const std::string wanted = Lower(kind);
    if (wanted == ".stl") {
        return WriteStl(path, *clouds, options);
    }
    const KindRow* row = nullptr;
    for (const KindRow& k : kKinds) {
        if (wanted == k.text) {
            row = &k;
        }
    }
    if (row == nullptr) {
        outcome.problem = "no export writes files of the kind \"" + kind + "\"";
        return outcome;
    }
    if (row->needs_intensity && !coloured) {
        outcome.problem = "the frame carries no intensity for a brightness image";
        return outcome;
    }
    const std::string base = path.size() >= row->cut ? path.substr(0, path.size() - row->cut) : path;
    const std::size_t total = clouds->clouds.size();
    for (std::size_t k = 0; k < total; ++k) {
        if (options.cancel != nullptr && options.cancel->load()) {
            outcome.cancelled = true;
            return outcome;
        }
        FramePointCloud& cloud = *clouds->clouds[k];
        if (!cloud.is_grid) {
            outcome.problem = "cloud " + std::to_string(k) +
                              " is a point list, not a grid: it and later clouds "
                              "were not written";
            return outcome;
        }
        PointCloudFrameDecoder::ExpandToPoints(cloud);
        const std::size_t cells = std::size_t{cloud.columns} * cloud.rows;
        const std::string name = base + CloudSuffix(k) + row->ending;
        std::string problem;
        if (cells == 0 || cloud.points.size() != cells) {
            problem = name + ": the cloud holds " + std::to_string(cloud.points.size()) +
                      " points for a grid of " + std::to_string(cloud.columns) + " x " +
                      std::to_string(cloud.rows);
        } else {
            const auto write = [&](const auto& organised) {
                return WriteThroughTemporary(name, problem, [&](const std::string& temporary) {
                    return WriteKind(row->kind, temporary, organised, options);
                });
            };
            bool ok = false;
            if (coloured) {
                pcl::PointCloud<pcl::PointXYZRGB> organised;
                Fill(cloud, organised);
                ok = write(organised);
            } else {
                pcl::PointCloud<pcl::PointXYZ> organised;
                Fill(cloud, organised);
                ok = write(organised);
            }
            if (ok) {
                outcome.written.push_back(name);
            }
        }
        if (!problem.empty() && outcome.problem.empty()) {
            outcome.problem = problem;
        }
        if (options.progress) {
            options.progress(k + 1, total);
        }
    }
    return outcome;
}

}  // namespace Quorvane::visual
