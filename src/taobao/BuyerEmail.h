#pragma once

#include <QString>

namespace fahuo {

// The address a buyer leaves at the very start of the order note, as a pattern with one capture
// group: letters, digits and "_", "@", a domain of letters, digits (and "|"), ".", and one more
// label. Case is ignored; the address ends where these characters do ("a@qq.com请尽快" gives
// "a@qq.com"). Both order sources read the address with it.
QString BuyerEmailPattern();

// The address at the very start of a buyer's message by that rule; empty when the message does
// not start with one.
QString BuyerEmailOfMessage(const QString& message);

}  // namespace fahuo
