#include "platform/VirtualTimeClock.h"

#include <QCoreApplication>

namespace fahuo {

bool VirtualTimeClock::Delay(int milliseconds) {
    if (milliseconds > 0)
        elapsed_ += milliseconds;
    ProcessEvents();
    return true;
}

void VirtualTimeClock::ProcessEvents() {
    QCoreApplication::processEvents();
}

}  // namespace fahuo
