#include "common/utility/IJsonConvertible.h"

#include <Eigen/Core>

#include <type_traits>

namespace Quorvane::utility {
namespace {

// The header spells Eigen's types without Eigen's default arguments.
static_assert(std::is_same_v<IJsonConvertible::FixedMatrix<float, 2, 1>, Eigen::Vector2f>);
static_assert(std::is_same_v<IJsonConvertible::FixedMatrix<int, 4, 1>, Eigen::Vector4i>);
static_assert(std::is_same_v<IJsonConvertible::FixedMatrix<double, 4, 4>, Eigen::Matrix4d>);
static_assert(
    std::is_same_v<IJsonConvertible::Matrix4dRowMajor, Eigen::Matrix<double, 4, 4, Eigen::RowMajor>>);
static_assert(std::is_same_v<IJsonConvertible::Matrix6d, Eigen::Matrix<double, 6, 6>>);

// Elements are written in storage order: a column-major matrix column after
// column, a row-major one row after row.
template <class Dense>
bool WriteArray(const Dense& m, Json::Value& array) {
    array.clear();
    array = Json::Value(Json::arrayValue);
    const auto* data = m.data();
    for (Eigen::Index i = 0; i < m.size(); ++i) {
        if constexpr (std::is_floating_point_v<typename Dense::Scalar>) {
            array.append(static_cast<double>(data[i]));
        } else {
            array.append(static_cast<Json::Int>(data[i]));
        }
    }
    return true;
}

template <class Dense>
bool ReadArray(const Json::Value& array, Dense& m) {
    if (!array.isArray() || array.size() != static_cast<Json::ArrayIndex>(m.size())) {
        return false;
    }
    Dense read;
    auto* data = read.data();
    for (Eigen::Index i = 0; i < read.size(); ++i) {
        const auto& element = array[static_cast<Json::ArrayIndex>(i)];
        if constexpr (std::is_same_v<typename Dense::Scalar, float>) {
            data[i] = element.asFloat();
        } else if constexpr (std::is_floating_point_v<typename Dense::Scalar>) {
            data[i] = element.asDouble();
        } else {
            data[i] = element.asInt();
        }
    }
    m = read;
    return true;
}

}  // namespace

bool IJsonConvertible::EigenVector2fToJsonArray(const Eigen::Vector2f& v, Json::Value& a) { return WriteArray(v, a); }
bool IJsonConvertible::EigenVector2fFromJsonArray(const Json::Value& a, Eigen::Vector2f& v) { return ReadArray(a, v); }
bool IJsonConvertible::EigenVector2dToJsonArray(const Eigen::Vector2d& v, Json::Value& a) { return WriteArray(v, a); }
bool IJsonConvertible::EigenVector2dFromJsonArray(const Json::Value& a, Eigen::Vector2d& v) { return ReadArray(a, v); }
bool IJsonConvertible::EigenVector2iToJsonArray(const Eigen::Vector2i& v, Json::Value& a) { return WriteArray(v, a); }
bool IJsonConvertible::EigenVector2iFromJsonArray(const Json::Value& a, Eigen::Vector2i& v) const {
    return ReadArray(a, v);
}
bool IJsonConvertible::EigenVector3dToJsonArray(const Eigen::Vector3d& v, Json::Value& a) { return WriteArray(v, a); }
bool IJsonConvertible::EigenVector3dFromJsonArray(const Json::Value& a, Eigen::Vector3d& v) { return ReadArray(a, v); }
bool IJsonConvertible::EigenVector3fToJsonArray(const Eigen::Vector3f& v, Json::Value& a) { return WriteArray(v, a); }
bool IJsonConvertible::EigenVector4dToJsonArray(const Eigen::Vector4d& v, Json::Value& a) { return WriteArray(v, a); }
bool IJsonConvertible::EigenVector4dFromJsonArray(const Json::Value& a, Eigen::Vector4d& v) { return ReadArray(a, v); }
bool IJsonConvertible::EigenVector4fToJsonArray(const Eigen::Vector4f& v, Json::Value& a) { return WriteArray(v, a); }
bool IJsonConvertible::EigenVector4fFromJsonArray(const Json::Value& a, Eigen::Vector4f& v) { return ReadArray(a, v); }
bool IJsonConvertible::EigenVector4iToJsonArray(const Eigen::Vector4i& v, Json::Value& a) { return WriteArray(v, a); }
bool IJsonConvertible::EigenVector4iFromJsonArray(const Json::Value& a, Eigen::Vector4i& v) { return ReadArray(a, v); }
bool IJsonConvertible::EigenMatrix3dToJsonArray(const Eigen::Matrix3d& m, Json::Value& a) { return WriteArray(m, a); }
bool IJsonConvertible::EigenMatrix3dFromJsonArray(const Json::Value& a, Eigen::Matrix3d& m) { return ReadArray(a, m); }
bool IJsonConvertible::EigenMatrix4dToJsonArray(const Eigen::Matrix4d& m, Json::Value& a) { return WriteArray(m, a); }
bool IJsonConvertible::EigenMatrix4dFromJsonArray(const Json::Value& a, Eigen::Matrix4d& m) { return ReadArray(a, m); }
bool IJsonConvertible::EigenMatrix4dToJsonArray(const Matrix4dRowMajor& m, Json::Value& a) { return WriteArray(m, a); }
bool IJsonConvertible::EigenMatrix4dFromJsonArray(const Json::Value& a, Matrix4dRowMajor& m) { return ReadArray(a, m); }
bool IJsonConvertible::EigenMatrix6dToJsonArray(const Matrix6d& m, Json::Value& a) { return WriteArray(m, a); }
bool IJsonConvertible::EigenMatrix6dFromJsonArray(const Json::Value& a, Matrix6d& m) { return ReadArray(a, m); }
bool IJsonConvertible::EigenMatrix6dToJsonArray(const Matrix6dRowMajor& m, Json::Value& a) { return WriteArray(m, a); }
bool IJsonConvertible::EigenMatrix6dFromJsonArray(const Json::Value& a, Matrix6dRowMajor& m) { return ReadArray(a, m); }

}  // namespace Quorvane::utility
