#include "accelerator/ui/UISignalsAndSlots.h"
