#pragma once

#include <json/value.h>

// Eigen's matrix template, declared rather than included: Eigen's headers are
// heavy and most implementers never touch a vector. Callers of the vector and
// matrix helpers include <Eigen/Core>; IJsonConvertible.cpp checks that the
// types below are Eigen's own.
namespace Eigen {
template <typename Scalar, int Rows, int Cols, int Options, int MaxRows, int MaxCols>
class Matrix;
}

namespace Quorvane::utility {

// Interface of every object that is stored in a file or travels as a message.
// The vector and matrix helpers write fixed-size Eigen values as JSON arrays;
// a reader changes nothing unless the array has exactly the expected length.
class IJsonConvertible {
public:
    virtual ~IJsonConvertible() = default;

    virtual bool ConvertToJsonValue(Json::Value& value) const = 0;
    virtual bool ConvertFromJsonValue(const Json::Value& value) = 0;

    // Fixed-size Eigen matrices; Options 0 is column-major, 1 row-major.
    template <typename Scalar, int Rows, int Cols, int Options = 0>
    using FixedMatrix = Eigen::Matrix<Scalar, Rows, Cols, Options, Rows, Cols>;
    using Matrix4dRowMajor = FixedMatrix<double, 4, 4, 1>;
    using Matrix6d = FixedMatrix<double, 6, 6>;
    using Matrix6dRowMajor = FixedMatrix<double, 6, 6, 1>;

    static bool EigenVector2fToJsonArray(const FixedMatrix<float, 2, 1>& v, Json::Value& array);
    static bool EigenVector2fFromJsonArray(const Json::Value& array, FixedMatrix<float, 2, 1>& v);
    static bool EigenVector2dToJsonArray(const FixedMatrix<double, 2, 1>& v, Json::Value& array);
    static bool EigenVector2dFromJsonArray(const Json::Value& array, FixedMatrix<double, 2, 1>& v);
    static bool EigenVector2iToJsonArray(const FixedMatrix<int, 2, 1>& v, Json::Value& array);
    // A member operation (not class-level), kept so for its callers.
    bool EigenVector2iFromJsonArray(const Json::Value& array, FixedMatrix<int, 2, 1>& v) const;
    static bool EigenVector3dToJsonArray(const FixedMatrix<double, 3, 1>& v, Json::Value& array);
    static bool EigenVector3dFromJsonArray(const Json::Value& array, FixedMatrix<double, 3, 1>& v);
    static bool EigenVector3fToJsonArray(const FixedMatrix<float, 3, 1>& v, Json::Value& array);
    static bool EigenVector4dToJsonArray(const FixedMatrix<double, 4, 1>& v, Json::Value& array);
    static bool EigenVector4dFromJsonArray(const Json::Value& array, FixedMatrix<double, 4, 1>& v);
    static bool EigenVector4fToJsonArray(const FixedMatrix<float, 4, 1>& v, Json::Value& array);
    static bool EigenVector4fFromJsonArray(const Json::Value& array, FixedMatrix<float, 4, 1>& v);
    static bool EigenVector4iToJsonArray(const FixedMatrix<int, 4, 1>& v, Json::Value& array);
    static bool EigenVector4iFromJsonArray(const Json::Value& array, FixedMatrix<int, 4, 1>& v);
    static bool EigenMatrix3dToJsonArray(const FixedMatrix<double, 3, 3>& m, Json::Value& array);
    static bool EigenMatrix3dFromJsonArray(const Json::Value& array, FixedMatrix<double, 3, 3>& m);
    static bool EigenMatrix4dToJsonArray(const FixedMatrix<double, 4, 4>& m, Json::Value& array);
    static bool EigenMatrix4dFromJsonArray(const Json::Value& array, FixedMatrix<double, 4, 4>& m);
    static bool EigenMatrix4dToJsonArray(const Matrix4dRowMajor& m, Json::Value& array);
    static bool EigenMatrix4dFromJsonArray(const Json::Value& array, Matrix4dRowMajor& m);
    static bool EigenMatrix6dToJsonArray(const Matrix6d& m, Json::Value& array);
    static bool EigenMatrix6dFromJsonArray(const Json::Value& array, Matrix6d& m);
    static bool EigenMatrix6dToJsonArray(const Matrix6dRowMajor& m, Json::Value& array);
    static bool EigenMatrix6dFromJsonArray(const Json::Value& array, Matrix6dRowMajor& m);
};

}  // namespace Quorvane::utility
