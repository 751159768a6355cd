#pragma once

#include <QList>
#include <functional>

#include "platform/VirtualTimeClock.h"

namespace fahuo::test {

// Virtual time that records every wait; onDelay runs inside a wait, as a click by the seller
// would. It starts at 2014-11-14 04:34:42 unless told otherwise.
class VirtualClock : public VirtualTimeClock {
  public:
    explicit VirtualClock(QDateTime now = QDateTime(QDate(2014, 11, 14), QTime(4, 34, 42)))
        : VirtualTimeClock(now) {}

    bool Delay(int milliseconds) override {
        delays.append(milliseconds);
        VirtualTimeClock::Delay(milliseconds);
        if (onDelay)
            onDelay(milliseconds);
        return true;
    }

    QList<int> delays;
    std::function<void(int)> onDelay;
};

// Installs a clock as the program clock for the life of the object.
class ScopedProgramClock {
  public:
    explicit ScopedProgramClock(Clock* clock) { SetProgramClock(clock); }
    ~ScopedProgramClock() { SetProgramClock(nullptr); }
};

}  // namespace fahuo::test
