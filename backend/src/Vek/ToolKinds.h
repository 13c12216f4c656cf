#pragma once

namespace Quorvane {

// Hands every tool kind the program knows to the tool factory; called once
// before the project starts the factory, so a stored job with any tool reads.
void AddProgramToolKinds();

}  // namespace Quorvane
