#include "taobao/BuyerEmail.h"

#include "text/RegexMatcher.h"
#include "text/TextRules.h"

namespace fahuo {

QString BuyerEmailPattern() {
    // Every label of the domain: cut after its second, "a@sina.com.cn" would mail "a@sina.com",
    // somebody else's mailbox.
    return QStringLiteral("([a-z0-9_]+@[a-z|0-9]+(?:\\.[a-z0-9_]+)+)");
}

QString BuyerEmailOfMessage(const QString& message) {
    RegexMatcher m;
    // Not multi-line: "^" is the start of the message, not of any line a buyer typed.
    m.Create(QStringLiteral("^") + BuyerEmailPattern(), message, false, false, false);
    return Trim(m.SubmatchText(1, 1));
}

}  // namespace fahuo
