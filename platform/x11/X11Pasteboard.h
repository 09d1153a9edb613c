#pragma once

#include "platform/QtPasteboard.h"

#include <map>
#include <thread>

namespace pelto {

// The clipboard on X11: QtPasteboard, except that readContent() asks another program for its
// content on a worker thread, over an X connection of its own. An owner that does not answer
// (a process stopped in a debugger) then costs the deadline, not Qt's five-second wait on the
// main thread. Our own content is read in process, at once.
class X11Pasteboard final : public QtPasteboard {
    Q_OBJECT
public:
    explicit X11Pasteboard(QClipboard* clipboard, QObject* parent = nullptr);
    // Waits for reads still running; each ends by its deadline.
    ~X11Pasteboard() override;

    void readContent(std::chrono::milliseconds deadline,
                     std::function<void(std::optional<PasteboardContent>)> done) const override;

private:
    mutable std::map<int, std::thread> readers_;
    mutable int nextReader_ = 0;
};

namespace x11 {

// Reads every content format the CLIPBOARD owner offers, as Qt names them ("text/plain" for
// UTF8_STRING, MIME types as they are). Blocks the calling thread until the owner has answered
// every request or the deadline has passed; nothing in the latter case, or when no X server is
// reachable. Formats the owner refuses are left out, and so are large ones it sends in pieces
// when the pieces take longer than two seconds.
std::optional<PasteboardContent> readClipboard(std::chrono::steady_clock::time_point deadline);

} // namespace x11

} // namespace pelto
