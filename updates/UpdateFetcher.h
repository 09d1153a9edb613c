#pragma once

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslCertificate>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class QIODevice;

namespace pelto {

// How the update client talks to its server.
struct UpdateTransportOptions {
    // The certificate authorities trusted for the server; empty means the system's. Never a way
    // to switch checks off: a certificate that does not chain to one of them fails.
    QList<QSslCertificate> caCertificates;
    // A transfer that receives nothing for this long fails.
    std::chrono::milliseconds stallTimeout{30000};
    // The User-Agent, the only thing a request says about its sender.
    QByteArray userAgent = "Pelto";
};

// HTTPS GET requests with the update client's safety rules: https only, no redirect to a less
// safe address, certificates always checked, the system's proxy, a size limit, a stall limit,
// and no cookies, cache or identifying headers.
class UpdateFetcher : public QObject {
    Q_OBJECT
public:
    // Called with nothing on success, or the reason the transfer failed (a sentence fragment for
    // "Update check failed: …").
    using Completion = std::function<void(std::optional<std::string> error)>;
    using Progress = std::function<void(qint64 received, qint64 total)>;

    explicit UpdateFetcher(UpdateTransportOptions options, QObject* parent = nullptr);

    // Writes the body of `url` to `sink` (open for writing); at most `maxBytes`. `done` is called
    // exactly once, later, on this thread. A transfer still running when the fetcher is
    // destroyed is aborted without calling `done`.
    void fetch(const QUrl& url, qint64 maxBytes, QIODevice* sink, Progress progress,
               Completion done);

    // Aborts every running transfer; their completions report cancellation.
    void cancelAll();

private:
    UpdateTransportOptions options_;
    QNetworkAccessManager network_;
};

} // namespace pelto
