#pragma once

#include <QString>

#include "channels/ChatSteps.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/WindowSystem.h"

namespace fahuo {

// How long the Qianniu command program may run; a send whose program is still running then
// types nothing.
constexpr int kChatCommandBoundMs = 30000;

// The chat steps with the program's waits (Clock::Delay) and its settings (编辑框_千牛延时,
// read after the command program has ended). Nicks come with their spaces already removed.
ChatOutcome SendChatMessage(WindowSystem& windows, const Controls& controls, Clock& clock,
                            const QString& sellerNick, const QString& buyerNick,
                            const QString& text, const QString& commandPath);

// One sentence for the seller about an outcome: the test button shows it, the delivery journal
// records it.
QString ChatOutcomeText(ChatOutcome outcome, const QString& sellerNick, const QString& commandPath);

}  // namespace fahuo
