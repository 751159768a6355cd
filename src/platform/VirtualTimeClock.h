#pragma once

#include "platform/Clock.h"

namespace fahuo {

// Virtual time: a wait advances the clock at once and lets pending events run, so a 60-second
// pause costs nothing. The command line's --skip-waits runs the cycle on it; tests too.
class VirtualTimeClock : public Clock {
  public:
    // A start given in UTC (the default) is read back in UTC without the computer's zone data.
    explicit VirtualTimeClock(QDateTime now = QDateTime::currentDateTimeUtc()) : now_(now) {}

    bool Delay(int milliseconds) override;
    void ProcessEvents() override;
    QDateTime Now() const override { return now_.addMSecs(elapsed_).toLocalTime(); }
    QDateTime NowUtc() const override { return now_.addMSecs(elapsed_).toUTC(); }
    qint64 UptimeMs() const override { return elapsed_; }

    void Advance(qint64 ms) { elapsed_ += ms; }
    qint64 Elapsed() const { return elapsed_; }

  private:
    QDateTime now_;
    qint64 elapsed_ = 0;
};

}  // namespace fahuo
