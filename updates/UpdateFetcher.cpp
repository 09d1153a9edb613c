/*
 * Streams one HTTPS response into a caller's device and reports the outcome as an optional error
 * text. Each fetch sets up its own request, reply and stall timer, and its handlers share an abort
 * reason and a byte count. When a limit is hit, the reason is stored and the reply aborted, and
 * the finished handler turns that reason into the message. The sink is held as a plain pointer, so
 * it must stay open until the completion has run.
 */
#include "UpdateFetcher.h"

#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include <memory>

namespace pelto {

namespace {

// The desktop's proxy settings (environment, or libproxy where Qt has it) for every request.
class SystemProxyFactory final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        return systemProxyForQuery(query);
    }
};

// Why a transfer was aborted by us rather than by the network.
enum class Abort { none, stalled, tooLarge, unwritable };

} // namespace

UpdateFetcher::UpdateFetcher(UpdateTransportOptions options, QObject* parent)
    : QObject(parent)
    , options_(std::move(options)) {
    // The manager takes ownership of the factory.
    network_.setProxyFactory(new SystemProxyFactory);
    network_.setCookieJar(nullptr);
    network_.setStrictTransportSecurityEnabled(true);
}

void UpdateFetcher::fetch(const QUrl& url, qint64 maxBytes, QIODevice* sink, Progress progress,
                          Completion done) {
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        // Deferred to the event loop so that done never runs inside fetch(), which lets callers
        // finish their own set-up first.
        QTimer::singleShot(0, this, [done] { done("the address is not https"); });
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // A sixth redirect ends the transfer with TooManyRedirectsError, reported below.
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader, options_.userAgent);
    // Qt would otherwise send the user's locale.
    request.setRawHeader("Accept-Language", "*");
    auto tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!options_.caCertificates.isEmpty()) {
        // This replaces the default authorities rather than adding to them.
        tls.setCaCertificates(options_.caCertificates);
    }
    request.setSslConfiguration(tls);

    QNetworkReply* reply = network_.get(request);
    // Shared pointers, because the handlers outlive this call and must see the same values.
    auto abort = std::make_shared<Abort>(Abort::none);
    auto received = std::make_shared<qint64>(0);
    // A child of the reply, so it goes away with it. It starts before any data arrives, so waiting
    // for the connection counts as stalling too.
    auto* stall = new QTimer(reply);
    stall->setSingleShot(true);
    stall->setInterval(options_.stallTimeout);
    stall->start();
    const auto stop = [reply, abort](Abort why) {
        // The first reason wins. It is stored before abort(), because that call emits finished,
        // whose handler reads it.
        if (*abort == Abort::none) {
            *abort = why;
        }
        reply->abort();
    };
    connect(stall, &QTimer::timeout, reply, [stop] { stop(Abort::stalled); });
    // Refuses an oversized body as soon as the headers announce it. With maxBytes 1000, a
    // Content-Length of 1200 stops here before the body is downloaded.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, stop] {
        const auto length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes) {
            stop(Abort::tooLarge);
        }
    });
    connect(reply, &QNetworkReply::readyRead, reply,
            [reply, sink, maxBytes, received, stall, stop, progress] {
                // Restarts the full interval, so the limit is on silence and not on total time: a
                // slow transfer may run far longer than stallTimeout.
                stall->start();
                const QByteArray chunk = reply->readAll();
                *received += chunk.size();
                // Counts real bytes, since the length header may be absent or wrong. The check
                // comes before the write, so the sink never gets more than maxBytes: with a limit
                // of 1000, two chunks of 600 leave only the first written.
                if (*received > maxBytes) {
                    stop(Abort::tooLarge);
                    return;
                }
                // A partial write counts as a failure, as the file would otherwise miss bytes.
                if (sink->write(chunk) != chunk.size()) {
                    stop(Abort::unwritable);
                    return;
                }
                if (progress) {
                    const auto length = reply->header(QNetworkRequest::ContentLengthHeader);
                    // A total of -1 means the server gave no length.
                    progress(*received, length.isValid() ? length.toLongLong() : -1);
                }
            });
    connect(
        reply, &QNetworkReply::finished, this, [reply, abort, maxBytes, done = std::move(done)] {
            // The reply is still emitting its signal, so it cannot be deleted directly.
            reply->deleteLater();
            const auto error = reply->error();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // Our own reasons come first, because an abort by us also shows up as
            // OperationCanceledError and would read as a cancellation.
            switch (*abort) {
            case Abort::stalled:
                return done("the server did not answer in time");
            case Abort::tooLarge:
                return done("the server sent more than " + std::to_string(maxBytes) + " bytes");
            case Abort::unwritable:
                return done("the download could not be written to disk");
            case Abort::none:
                break;
            }
            if (error == QNetworkReply::NoError) {
                return done(std::nullopt);
            }
            if (error == QNetworkReply::SslHandshakeFailedError) {
                return done("the server's certificate is not trusted");
            }
            if (error == QNetworkReply::InsecureRedirectError) {
                return done("the server redirected to an address that is not https");
            }
            if (error == QNetworkReply::TooManyRedirectsError) {
                return done("the server redirected too often");
            }
            if (error == QNetworkReply::OperationCanceledError) {
                return done("the transfer was cancelled");
            }
            // The status is 0 when no response arrived, so such failures fall through to the
            // general message; a 404 gives "HTTP 404".
            if (status >= 400) {
                return done("the server answered HTTP " + std::to_string(status));
            }
            return done("the server could not be reached (" + reply->errorString().toStdString() +
                        ")");
        });
}

void UpdateFetcher::cancelAll() {
    for (auto* reply : network_.findChildren<QNetworkReply*>()) {
        // No abort reason is stored here, so the finished handler reports the transfer as
        // cancelled.
        reply->abort();
    }
}

} // namespace pelto
