#pragma once

#include "InstanceChannel.h"

#include <QObject>

#include <functional>

class QLocalServer;

namespace pelto {

// The running app's end of the instance channel: accepts `pelto palette` / `pelto open …`
// requests on the socket and hands each command to the handler on the main thread.
class InstanceServer final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const InstanceCommand&)>;
    // The answer to instanceReportRequest: one line.
    using Reporter = std::function<std::string()>;

    explicit InstanceServer(Handler handler, Reporter reporter = {}, QObject* parent = nullptr);
    ~InstanceServer() override;

    // Listens on instanceSocketPath(), replacing a socket file left by an app that died. Call
    // only while holding the InstanceLock. False (and logged) when the socket cannot be made.
    bool listen();

private:
    void accept();

    Handler handler_;
    Reporter reporter_;
    QLocalServer* server_;
};

} // namespace pelto
