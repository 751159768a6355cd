#include "engine/OpenPlatformSettings.h"

#include <QStringList>

#include "platform/Controls.h"
#include "text/TextRules.h"

namespace fahuo {

bool ChoosesOpenPlatform(const Controls& controls) {
    return Trim(controls.Text(top_setting::kOrderSource)) == top_setting::kOpenPlatform;
}

TopCredentials TopCredentialsOf(const Controls& controls) {
    // Copied from the platform's console, a key often comes with a blank or a line break.
    auto text = [&controls](const QString& name) { return controls.Text(name).trimmed(); };
    return {text(top_setting::kAppKey), text(top_setting::kAppSecret),
            text(top_setting::kSessionKey)};
}

QString TopGatewayUrlOf(const Controls& controls) {
    const QString typed = controls.Text(top_setting::kGateway).trimmed();
    return typed.isEmpty() ? QString::fromLatin1(kTopDefaultGateway) : typed;
}

QString MissingTopSettings(const Controls& controls) {
    const TopCredentials c = TopCredentialsOf(controls);
    QStringList missing;
    if (c.appKey.isEmpty())
        missing.append(QStringLiteral("AppKey"));
    if (c.appSecret.isEmpty())
        missing.append(QStringLiteral("AppSecret"));
    if (c.sessionKey.isEmpty())
        missing.append(QStringLiteral("SessionKey"));
    if (missing.isEmpty())
        return {};
    return QStringLiteral("请先在“淘宝开放平台”页填写%1").arg(missing.join(QStringLiteral("、")));
}

std::unique_ptr<TopGateway> MakeTopGateway(HttpClient& http, Clock& clock,
                                           const Controls& controls) {
    return std::make_unique<TopGateway>(http, clock, TopGatewayUrlOf(controls),
                                        TopCredentialsOf(controls));
}

}  // namespace fahuo
