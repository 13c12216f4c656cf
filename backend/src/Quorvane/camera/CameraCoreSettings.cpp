#include "Quorvane/camera/CameraCoreSettings.h"

template class Quorvane::utility::Module<Quorvane::setting::CameraCoreSettings>;
