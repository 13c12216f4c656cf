#include "propertybrowser/QtPropertyManagers.h"

#include <gtest/gtest.h>
