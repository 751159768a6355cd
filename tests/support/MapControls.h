#pragma once

#include "platform/MemoryControls.h"

namespace fahuo::test {

// The window's controls in memory, as the tests set and read them.
using MapControls = MemoryControls;

}  // namespace fahuo::test
