#pragma once

#include <QString>

namespace fahuo {

// The address a buyer leaves at the very start of the order note, as a pattern with one capture
// group: letters, digits and "_", "@", a domain of letters, digits (and "|"), then one or more
// labels each after a ".". Case is ignored; the address ends where these characters do
// ("a@sina.com.cn请尽快" gives "a@sina.com.cn", "a@qq.com。" gives "a@qq.com"). Both order sources
// read the address with it.
QString BuyerEmailPattern();

// The address at the very start of a buyer's message by that rule; empty when the message does
// not start with one.
QString BuyerEmailOfMessage(const QString& message);

}  // namespace fahuo
