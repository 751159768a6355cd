#pragma once

#include <QTimer>
#include <QWebEngineView>
#include <memory>

#include "platform/Browser.h"
#include "platform/CookieFile.h"

class QWebEngineProfile;

namespace fahuo {

// The embedded browser "互联网浏览器1" in which the seller logs in to Taobao. Its cookie store
// reports every cookie, HttpOnly ones included, through the Browser callbacks.
class WebEngineBrowser : public QWebEngineView, public Browser {
    Q_OBJECT
  public:
    // Without a profile the default one is used (in memory: nothing is kept on disk). A given
    // profile must outlive the browser.
    explicit WebEngineBrowser(QWidget* parent = nullptr, QWebEngineProfile* profile = nullptr);
    // Keeps the cookies in storageFolder, session cookies too, so the seller's login outlives a
    // restart; the saved ones are reported through cookieAdded as soon as the event loop runs.
    // One browser per folder at a time.
    explicit WebEngineBrowser(const QString& storageFolder, QWidget* parent = nullptr);
    ~WebEngineBrowser() override;

    void Navigate(const QUrl& url) override;
    void Reload() override;
    QUrl CurrentUrl() const override;
    void Hide() override;
    void Show() override;
    bool IsHidden() const override;
    void SetCookie(const QNetworkCookie& cookie) override;
    void DeleteCookie(const QNetworkCookie& cookie) override;

    QWebEngineProfile* profile() const { return profile_; }

  private:
    void Attach(QWebEngineProfile* profile);

    std::unique_ptr<QWebEngineProfile> ownProfile_;
    QWebEngineProfile* profile_ = nullptr;
    QWebEnginePage* ownPage_ = nullptr;
    std::unique_ptr<CookieFile> savedCookies_;  // with a storage folder only
    QTimer saveCookies_;
    bool hidden_ = false;
};

}  // namespace fahuo
