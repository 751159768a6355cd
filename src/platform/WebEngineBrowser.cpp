#include "platform/WebEngineBrowser.h"

#include <QDir>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace fahuo {
namespace {

// The origin a cookie belongs to, for a store that wants one.
QUrl OriginOf(const QNetworkCookie& cookie) {
    QString host = cookie.domain();
    if (host.startsWith(QLatin1Char('.')))
        host.remove(0, 1);
    QUrl origin;
    origin.setScheme(cookie.isSecure() ? QStringLiteral("https") : QStringLiteral("http"));
    origin.setHost(host);
    return origin;
}

}  // namespace

WebEngineBrowser::WebEngineBrowser(QWidget* parent, QWebEngineProfile* profile)
    : QWebEngineView(parent) {
    Attach(profile);
}

WebEngineBrowser::WebEngineBrowser(const QString& storageFolder, QWidget* parent)
    : QWebEngineView(parent) {
    QDir().mkpath(storageFolder);
    // The name only makes it a disk profile; where it keeps its data is the folder.
    ownProfile_ = std::make_unique<QWebEngineProfile>(QStringLiteral("fahuo"));
    ownProfile_->setPersistentStoragePath(storageFolder);
    ownProfile_->setCachePath(QDir(storageFolder).filePath(QStringLiteral("cache")));
    // Page files are fetched again rather than piling up in the seller's data folder.
    ownProfile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    // Taobao's login cookie lasts for the session; kept, it survives a restart or a power cut.
    ownProfile_->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    savedCookies_ =
        std::make_unique<CookieFile>(QDir(storageFolder).filePath(QStringLiteral("cookies.txt")));
    saveCookies_.setSingleShot(true);
    saveCookies_.setInterval(0);  // once per burst of changes
    connect(&saveCookies_, &QTimer::timeout, this, [this]() { savedCookies_->Save(); });
    // Reported once the event loop runs, when the browser's user has set its callbacks.
    QTimer::singleShot(0, this, [this, saved = savedCookies_->Load()]() {
        for (const QNetworkCookie& cookie : saved) {
            if (cookieAdded)
                cookieAdded(cookie);
        }
    });
    Attach(ownProfile_.get());
}

void WebEngineBrowser::Attach(QWebEngineProfile* profile) {
    setObjectName(QStringLiteral("互联网浏览器1"));
    profile_ = profile ? profile : QWebEngineProfile::defaultProfile();
    if (profile) {
        ownPage_ = new QWebEnginePage(profile, this);
        setPage(ownPage_);
    }
    QWebEngineCookieStore* store = profile_->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, [this](const QNetworkCookie& c) {
        if (savedCookies_) {
            savedCookies_->Added(c);
            saveCookies_.start();
        }
        if (cookieAdded)
            cookieAdded(c);
    });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, [this](const QNetworkCookie& c) {
        if (savedCookies_) {
            savedCookies_->Removed(c);
            saveCookies_.start();
        }
        if (cookieRemoved)
            cookieRemoved(c);
    });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool) {
        if (navigationCompleted)
            navigationCompleted(url());
    });
}

// A page must go before its profile, or the profile's storage is not closed cleanly.
WebEngineBrowser::~WebEngineBrowser() {
    if (saveCookies_.isActive())
        savedCookies_->Save();
    delete ownPage_;
}

void WebEngineBrowser::Navigate(const QUrl& url) {
    load(url);
}

void WebEngineBrowser::Reload() {
    reload();
}

QUrl WebEngineBrowser::CurrentUrl() const {
    return url();
}

void WebEngineBrowser::Hide() {
    hidden_ = true;
    hide();
}

void WebEngineBrowser::Show() {
    hidden_ = false;
    show();
    raise();
}

bool WebEngineBrowser::IsHidden() const {
    return hidden_;
}

void WebEngineBrowser::SetCookie(const QNetworkCookie& cookie) {
    profile_->cookieStore()->setCookie(cookie, OriginOf(cookie));
}

void WebEngineBrowser::DeleteCookie(const QNetworkCookie& cookie) {
    profile_->cookieStore()->deleteCookie(cookie, OriginOf(cookie));
}

}  // namespace fahuo
