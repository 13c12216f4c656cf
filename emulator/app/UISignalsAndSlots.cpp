#include "emulator/app/UISignalsAndSlots.h"
