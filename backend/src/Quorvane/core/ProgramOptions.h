#pragma once

#include <Eigen/Core>

#include <initializer_list>
#include <string>

// Readers of command-line options; an unusable value gives the default.
namespace Quorvane::utility {

std::string GetProgramOptionAsString(int argc, char** argv, const std::string& option,
                                     const std::string& defaultValue = "");
int GetProgramOptionAsInt(int argc, char** argv, const std::string& option, int defaultValue = 0);
double GetProgramOptionAsDouble(int argc, char** argv, const std::string& option, double defaultValue = 0.0);
Eigen::VectorXd GetProgramOptionAsEigenVectorXd(int argc, char** argv, const std::string& option,
                                                const Eigen::VectorXd& defaultValue = Eigen::VectorXd());
bool ProgramOptionExists(int argc, char** argv, const std::string& option);
bool ProgramOptionExistsAny(int argc, char** argv, std::initializer_list<std::string> options);

}  // namespace Quorvane::utility
