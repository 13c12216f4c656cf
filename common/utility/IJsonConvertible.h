#pragma once

#include <Eigen/Core>
#include <json/value.h>

namespace Quorvane::utility {

// Interface of every object that is stored in a file or travels as a message.
// The vector and matrix helpers write fixed-size Eigen values as JSON arrays;
// a reader changes nothing unless the array has exactly the expected length.
class IJsonConvertible {
public:
    virtual ~IJsonConvertible() = default;

    virtual bool ConvertToJsonValue(Json::Value& value) const = 0;
    virtual bool ConvertFromJsonValue(const Json::Value& value) = 0;

    using Matrix4dRowMajor = Eigen::Matrix<double, 4, 4, Eigen::RowMajor>;
    using Matrix6d = Eigen::Matrix<double, 6, 6>;
    using Matrix6dRowMajor = Eigen::Matrix<double, 6, 6, Eigen::RowMajor>;

    static bool EigenVector2fToJsonArray(const Eigen::Vector2f& v, Json::Value& array);
    static bool EigenVector2fFromJsonArray(const Json::Value& array, Eigen::Vector2f& v);
    static bool EigenVector2dToJsonArray(const Eigen::Vector2d& v, Json::Value& array);
    static bool EigenVector2dFromJsonArray(const Json::Value& array, Eigen::Vector2d& v);
    static bool EigenVector2iToJsonArray(const Eigen::Vector2i& v, Json::Value& array);
    // A member operation (not class-level), kept so for its callers.
    bool EigenVector2iFromJsonArray(const Json::Value& array, Eigen::Vector2i& v) const;
    static bool EigenVector3dToJsonArray(const Eigen::Vector3d& v, Json::Value& array);
    static bool EigenVector3dFromJsonArray(const Json::Value& array, Eigen::Vector3d& v);
    static bool EigenVector3fToJsonArray(const Eigen::Vector3f& v, Json::Value& array);
    static bool EigenVector4dToJsonArray(const Eigen::Vector4d& v, Json::Value& array);
    static bool EigenVector4dFromJsonArray(const Json::Value& array, Eigen::Vector4d& v);
    static bool EigenVector4fToJsonArray(const Eigen::Vector4f& v, Json::Value& array);
    static bool EigenVector4fFromJsonArray(const Json::Value& array, Eigen::Vector4f& v);
    static bool EigenVector4iToJsonArray(const Eigen::Vector4i& v, Json::Value& array);
    static bool EigenVector4iFromJsonArray(const Json::Value& array, Eigen::Vector4i& v);
    static bool EigenMatrix3dToJsonArray(const Eigen::Matrix3d& m, Json::Value& array);
    static bool EigenMatrix3dFromJsonArray(const Json::Value& array, Eigen::Matrix3d& m);
    static bool EigenMatrix4dToJsonArray(const Eigen::Matrix4d& m, Json::Value& array);
    static bool EigenMatrix4dFromJsonArray(const Json::Value& array, Eigen::Matrix4d& m);
    static bool EigenMatrix4dToJsonArray(const Matrix4dRowMajor& m, Json::Value& array);
    static bool EigenMatrix4dFromJsonArray(const Json::Value& array, Matrix4dRowMajor& m);
    static bool EigenMatrix6dToJsonArray(const Matrix6d& m, Json::Value& array);
    static bool EigenMatrix6dFromJsonArray(const Json::Value& array, Matrix6d& m);
    static bool EigenMatrix6dToJsonArray(const Matrix6dRowMajor& m, Json::Value& array);
    static bool EigenMatrix6dFromJsonArray(const Json::Value& array, Matrix6dRowMajor& m);
};

}  // namespace Quorvane::utility
