/*
 * Turns one raw point cloud frame into files on disk, in a format chosen by a kind string. A
 * shared preparation step decodes the frame, checks it and derives the target names; planning
 * stops there, so it reports the names that saving starts from. Saving then takes one of two
 * paths: a mesh merges the clouds into a single STL file, while the other kinds write one file per
 * cloud. Both paths write temporary files and rename them over their targets at the end, so a
 * failed write or a cancel leaves existing files alone.
 */
#include "Visual/PointCloundVisualView/PointCloudExport.h"

#include "Visual/PointCloundVisualView/CloudImageWriters.h"
#include "Visual/PointCloundVisualView/FrameDecoding/PointCloudFrameDecoder.h"
#include "common/runtime/FileSystem.h"

#include <pcl/io/pcd_io.h>
#include <pcl/io/ply_io.h>
#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSTLWriter.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <exception>
#include <utility>

namespace Quorvane::visual {
namespace {

enum class Kind { kTiff, kBrightnessBmp, kBrightnessTiff, kDepth16, kDepth32, kPcd, kPly };

// Ties a kind string to its writer and to the way a file name is made. For the kind depth.tiff-16,
// the path scan.tiff-16 loses 8 characters and becomes scan-Top-16bit.tiff for the first cloud.
// The cut is a plain count that is not compared with the path's real ending.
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
    // tolower is undefined for negative values other than EOF, and a plain char may be negative
    // for non-ASCII bytes, hence the unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The files of one export, each written under a temporary name beside its
// target; Commit renames them over their targets once all are written, and
// whatever is not committed is removed again.
class StagedFiles {
public:
    StagedFiles() = default;
    // A copy would hold the same temporary names, and the first of the two destroyed would delete
    // files the other still has to rename. Declaring this also removes the implicit default
    // constructor, so that one is asked for above.
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;
    ~StagedFiles() { Discard(); }

    // A fresh empty file beside name (never one that exists); empty with the
    // reason in problem when the folder takes none.
    std::string Stage(const std::string& name, std::string& problem) {
        std::string temporary = name + ".partXXXXXX";
        // mkstemp fills in the six X characters in place, so the string must be writable. It
        // creates the file for its owner alone, which is why the mode is widened before closing.
        // The name lies in the target's folder, so the later rename stays within one directory.
        const int fd = ::mkstemp(temporary.data());
        if (fd < 0) {
            problem = "cannot create " + name + ": " + utility::filesystem::GetIOErrorString(errno);
            return {};
        }
        ::fchmod(fd, 0644);
        ::close(fd);
        files_.push_back({temporary, name});
        return temporary;
    }
    // Writes one staged file through write, which gets the temporary name.
    template <class Writer>
    bool Write(const std::string& name, std::string& problem, Writer write) {
        const std::string temporary = Stage(name, problem);
        if (temporary.empty()) {
            return false;
        }
        bool ok = false;
        // An exception from a writer becomes a problem text here. After a failure the temporary
        // stays listed in files_, so the destructor still removes it.
        try {
            ok = write(temporary);
        } catch (const std::exception& e) {
            problem = name + ": " + e.what();
            return false;
        }
        if (!ok) {
            problem = name + " could not be written";
        }
        return ok;
    }
    // The targets replaced, in order; those renamed before a failed rename stay.
    std::vector<std::string> Commit(std::string& problem) {
        std::vector<std::string> committed;
        // A folder in a target's place would fail its rename after earlier targets were replaced.
        for (const auto& [temporary, name] : files_) {
            struct stat status {};
            if (::stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
                problem = "cannot replace " + name + ": a folder has that name";
                Discard();
                return committed;
            }
        }
        for (auto& [temporary, name] : files_) {
            if (std::rename(temporary.c_str(), name.c_str()) != 0) {
                problem = "cannot replace " + name + ": " + utility::filesystem::GetIOErrorString(errno);
                break;
            }
            // Marks the file as moved, so that the Discard below skips it. After a failed rename
            // the remaining entries keep their temporary names and are deleted.
            temporary.clear();
            committed.push_back(name);
        }
        Discard();
        return committed;
    }
    void Discard() {
        for (const auto& [temporary, name] : files_) {
            if (!temporary.empty()) {
                std::remove(temporary.c_str());
            }
        }
        files_.clear();
    }

private:
    // (temporary, target); the temporary is empty once renamed.
    std::vector<std::pair<std::string, std::string>> files_;
};

template <class Point>
void Fill(const FramePointCloud& source, pcl::PointCloud<Point>& cloud) {
    cloud.width = source.columns;
    cloud.height = source.rows;
    cloud.points.resize(source.points.size());
    // PCL takes is_dense to mean that all coordinates are finite, so one NaN or infinity makes the
    // whole cloud non-dense.
    bool dense = true;
    for (std::size_t i = 0; i < source.points.size(); ++i) {
        Point& p = cloud.points[i];
        p.x = static_cast<float>(source.points[i][0]);
        p.y = static_cast<float>(source.points[i][1]);
        p.z = static_cast<float>(source.points[i][2]);
        dense = dense && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        // The plain point type has no r, g and b, so this block must not be compiled for it. A
        // point without an intensity value becomes black.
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

// The decoded frame, the kind's row (none for the mesh) and the files an
// export writes; problem says why it writes none.
struct PreparedExport {
    std::shared_ptr<FrameMulitPointCloud> clouds;
    // Null stands for the mesh, but that holds only while problem is empty: a preparation that
    // failed early leaves it null as well.
    const KindRow* row = nullptr;
    bool coloured = false;
    std::vector<std::string> names;
    std::string problem;
};

PreparedExport PrepareExport(const std::string& path, const std::shared_ptr<const std::string>& frame,
                             const std::string& kind) {
    PreparedExport prepared;
    if (!frame || frame->empty()) {
        prepared.problem = "there is no frame to export";
        return prepared;
    }
    std::string error;
    const auto [decoded, clouds] = PointCloudFrameDecoder::DecodeRawFrame(frame, &error);
    if (!decoded || !clouds || clouds->clouds.empty()) {
        prepared.problem = decoded ? "the frame holds no cloud" : "the frame does not decode: " + error;
        return prepared;
    }
    const std::string wanted = Lower(kind);
    // The mesh has no row in the table, so the tests below ask for mesh before they touch row.
    const bool mesh = wanted == ".stl";
    for (const KindRow& k : kKinds) {
        if (wanted == k.text) {
            prepared.row = &k;
        }
    }
    if (!mesh && prepared.row == nullptr) {
        prepared.problem = "no export writes files of the kind \"" + kind + "\"";
        return prepared;
    }
    prepared.coloured = clouds->clouds.back()->has_intensity;
    if (!mesh && prepared.row->needs_intensity && !prepared.coloured) {
        prepared.problem = "the frame carries no intensity for a brightness image";
        return prepared;
    }
    // All clouds of a frame share their form; a point list has no grid to write.
    for (std::size_t k = 0; k < clouds->clouds.size(); ++k) {
        if (!clouds->clouds[k]->is_grid) {
            prepared.problem = "cloud " + std::to_string(k) +
                               " is a point list, not a grid (uniform spacing is off): nothing was written";
            return prepared;
        }
    }
    for (const auto& cloud : clouds->clouds) {
        PointCloudFrameDecoder::ConvertRawValues(*cloud);
    }
    prepared.clouds = clouds;
    if (mesh) {
        prepared.names.push_back(path);
        return prepared;
    }
    const std::size_t cut = prepared.row->cut;
    // The length test keeps the unsigned subtraction from wrapping on a short path, which is then
    // used whole. With the kind .pcd and three clouds, scan.pcd gives scan-Top.pcd,
    // scan-Bottom.pcd and scan-2.pcd.
    const std::string base = path.size() >= cut ? path.substr(0, path.size() - cut) : path;
    for (std::size_t k = 0; k < clouds->clouds.size(); ++k) {
        prepared.names.push_back(base + CloudSuffix(k) + prepared.row->ending);
    }
    return prepared;
}

bool Cancelled(const PointCloudExportOptions& options) {
    return options.cancel != nullptr && options.cancel->load();
}

PointCloudExportOutcome WriteStl(const PreparedExport& prepared, const PointCloudExportOptions& options) {
    PointCloudExportOutcome outcome;
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<std::uint32_t, 3>> triangles;
    const std::size_t total = prepared.clouds->clouds.size();
    for (std::size_t k = 0; k < total; ++k) {
        if (Cancelled(options)) {
            outcome.cancelled = true;
            return outcome;
        }
        FramePointCloud& cloud = *prepared.clouds->clouds[k];
        cloud.BuildGridMesh();
        // The clouds share one vertex list, so triangle indices are shifted by the number of
        // vertices before them: after 100 vertices, triangle {0, 1, 2} is stored as {102, 101,
        // 100}.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (const auto& t : cloud.mesh_triangles) {
            // Y and Z are exchanged when the vertices are copied below. That is a mirroring, which
            // would turn the facets inside out, so the corner order is reversed to make up for it.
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
    StagedFiles staged;
    const std::string& path = prepared.names.front();
    if (staged.Write(path, outcome.problem,
                     [&](const std::string& name) { return WriteStlFile(name, vertices, triangles); })) {
        outcome.written = staged.Commit(outcome.problem);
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
        // The indices are unsigned, so testing the upper end is enough. One triangle that points
        // past the vertices refuses the whole mesh before a file is opened.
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
    // A failure can be reported through the writer's error code as well as through the return
    // value, so both must be good.
    return writer->Write() == 1 && writer->GetErrorCode() == 0;
}

// Names the files an export would write, or says why it would write none, and touches no file
// itself. It still decodes the whole frame, since the number of clouds decides the names of
// per-cloud files.
PointCloudExportPlan PlanPointCloudExport(const std::string& path,
                                          const std::shared_ptr<const std::string>& frame,
                                          const std::string& kind) {
    PreparedExport prepared = PrepareExport(path, frame, kind);
    return {std::move(prepared.names), std::move(prepared.problem)};
}

PointCloudExportOutcome SavePointCloudData(const std::string& path,
                                           const std::shared_ptr<const std::string>& frame,
                                           const std::string& kind, const PointCloudExportOptions& options) {
    PointCloudExportOutcome outcome;
    const PreparedExport prepared = PrepareExport(path, frame, kind);
    if (!prepared.problem.empty()) {
        outcome.problem = prepared.problem;
        return outcome;
    }
    if (prepared.row == nullptr) {
        return WriteStl(prepared, options);
    }
    // Being local, this removes the temporaries of earlier clouds on an early return below, for
    // instance when the third of four clouds fails.
    StagedFiles staged;
    const std::size_t total = prepared.clouds->clouds.size();
    for (std::size_t k = 0; k < total; ++k) {
        if (Cancelled(options)) {
            outcome.cancelled = true;
            return outcome;
        }
        FramePointCloud& cloud = *prepared.clouds->clouds[k];
        PointCloudFrameDecoder::ExpandToPoints(cloud);
        // One factor is widened first, so the product is computed as size_t and not in a narrower
        // type. An organised cloud needs exactly columns x rows points, and an empty grid is
        // refused too.
        const std::size_t cells = std::size_t{cloud.columns} * cloud.rows;
        const std::string& name = prepared.names[k];
        if (cells == 0 || cloud.points.size() != cells) {
            outcome.problem = name + ": the cloud holds " + std::to_string(cloud.points.size()) +
                              " points for a grid of " + std::to_string(cloud.columns) + " x " +
                              std::to_string(cloud.rows);
            return outcome;
        }
        const auto write = [&](const auto& organised) {
            return staged.Write(name, outcome.problem, [&](const std::string& temporary) {
                return WriteKind(prepared.row->kind, temporary, organised, options);
            });
        };
        bool ok = false;
        if (prepared.coloured) {
            pcl::PointCloud<pcl::PointXYZRGB> organised;
            Fill(cloud, organised);
            ok = write(organised);
        } else {
            pcl::PointCloud<pcl::PointXYZ> organised;
            Fill(cloud, organised);
            ok = write(organised);
        }
        if (!ok) {
            return outcome;
        }
        if (options.progress) {
            options.progress(k + 1, total);
        }
    }
    // The last point at which a cancel counts: from Commit on, existing targets are replaced.
    if (Cancelled(options)) {
        outcome.cancelled = true;
        return outcome;
    }
    // Both written and problem are filled when a rename fails after earlier ones succeeded, so a
    // caller has to look at both.
    outcome.written = staged.Commit(outcome.problem);
    return outcome;
}

}  // namespace Quorvane::visual
