#pragma once

namespace fahuo {

// Standard output and error pass bytes through unchanged: on Windows the C library would turn
// every "\n" into "\r\n", and the command line's JSON must read the same everywhere.
void UseBinaryStandardStreams();

}  // namespace fahuo
