/*
 * Collects small writes in a buffer and passes them to a file descriptor in blocks. The first
 * error is kept and turns later writes into no-ops.
 */
#include "OutputSink.h"

#include <cerrno>
#include <unistd.h>

namespace pelto {

FileDescriptorSink::FileDescriptorSink(int fd, std::size_t bufferSize)
    : fd_(fd)
    , bufferSize_(bufferSize) {
    buffer_.reserve(bufferSize_);
}

FileDescriptorSink::~FileDescriptorSink() {
    flush();
}

void FileDescriptorSink::write(std::string_view text) {
    if (error_ != 0) {
        return;
    }
    // Flushing first keeps the bytes in order; a text as large as the buffer then skips it and is
    // written directly.
    if (buffer_.size() + text.size() > bufferSize_) {
        flush();
        if (text.size() >= bufferSize_) {
            writeAll(text);
            return;
        }
    }
    buffer_.append(text);
}

bool FileDescriptorSink::flush() {
    if (error_ == 0 && !buffer_.empty()) {
        writeAll(buffer_);
    }
    buffer_.clear();
    return error_ == 0;
}

bool FileDescriptorSink::writeAll(std::string_view bytes) {
    while (!bytes.empty() && error_ == 0) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            // A call interrupted by a signal wrote nothing and is tried again.
            if (errno != EINTR) {
                error_ = errno;
            }
            continue;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return error_ == 0;
}

} // namespace pelto
