#pragma once

#include <QDateTime>
#include <QList>
#include <QNetworkCookie>
#include <QString>

namespace fahuo {

// The cookies a browser has reported, kept in a file of their own so they can be reported again
// at the next start: the embedded browser keeps its cookies on disk but, with Qt 6.4, never says
// which ones it loaded from there (QWebEngineCookieStore::loadAllCookies emits nothing), while
// the program's HTTP client needs them from the first request on.
class CookieFile {
  public:
    explicit CookieFile(QString path) : path_(std::move(path)) {}

    // Reads the file; cookies that have expired by now are left out. A missing or unreadable
    // file gives none.
    QList<QNetworkCookie> Load(const QDateTime& now = QDateTime::currentDateTimeUtc());
    // Writes every cookie held, replacing the file as a whole (never half written).
    bool Save() const;

    // A cookie the browser set: it replaces one with the same name, domain and path.
    void Added(const QNetworkCookie& cookie);
    // A cookie the browser dropped. An overwrite is reported as the old value's removal, which
    // may come after the new value: only the value the removal names goes.
    void Removed(const QNetworkCookie& cookie);

    const QList<QNetworkCookie>& cookies() const { return cookies_; }
    const QString& path() const { return path_; }

  private:
    QString path_;
    QList<QNetworkCookie> cookies_;
};

}  // namespace fahuo
