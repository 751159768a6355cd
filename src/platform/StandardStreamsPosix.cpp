#include "platform/StandardStreams.h"

namespace fahuo {

// POSIX streams never translate line ends.
void UseBinaryStandardStreams() {}

}  // namespace fahuo
