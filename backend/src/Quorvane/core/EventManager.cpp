#include "Quorvane/core/EventManager.h"

template class Quorvane::utility::Module<Quorvane::event::EventManager>;
