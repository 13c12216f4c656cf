#include "common/desktop/GuiBuilder.h"
