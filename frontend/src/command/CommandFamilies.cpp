#include "command/CommandFactory.h"

namespace Quorvane::command {

// The one table of the command classes this build registers, family by
// family in the factory's order. No family is built yet: the factory knows
// no GUID, and a publication of any GUID is dropped.
void RegisterCommandFamilies(CommandFactory& factory) {
    (void)factory;
}

}  // namespace Quorvane::command
