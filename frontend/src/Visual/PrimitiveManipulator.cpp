#include "Visual/PrimitiveManipulator.h"
