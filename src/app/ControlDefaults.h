#pragma once

#include "platform/Controls.h"

namespace fahuo {

// Puts every control of the window at its start-up default: the texts of edit boxes, combo
// boxes and labels, the combo lists and the ticks. The command line runs the engine over
// controls set this way, as the window would start.
void SetControlDefaults(Controls& controls);

}  // namespace fahuo
