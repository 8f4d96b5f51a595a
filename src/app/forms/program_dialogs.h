#pragma once
// The dialogs the program's commands open, put in place once at its start:
// those of code entry (子目换算, 主材换算, the condition chooser) with the
// menu's batch conversions, the project-wide adjustments, and the library's
// related dialogs. The program and the tests that drive it as a person does
// install the same set through this one call.
namespace gj::app {

void installprogramdialogs();

}  // namespace gj::app
