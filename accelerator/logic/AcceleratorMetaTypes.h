#pragma once

#include "accelerator/service/AcceleratorTypes.h"
#include "accelerator/service/DeviceIdentityInfoModel.h"
#include "accelerator/service/RuntimeInfoModel.h"

#include <QMetaType>

#include <vector>

Q_DECLARE_METATYPE(std::vector<Accelerator::DeviceIdentityInfoModel>)
Q_DECLARE_METATYPE(Accelerator::RuntimeInfoModel)
Q_DECLARE_METATYPE(Accelerator::SIdentification)
Q_DECLARE_METATYPE(Accelerator::ANetworkInterface)
