#pragma once

#include <string>
#include <string_view>

namespace pelto {

// Where a renderer writes its text. The same rendering code fills a string (the
// batch window, at most 1000 records) or streams any number of records to a file
// descriptor with constant memory (the command line), so both give the same bytes.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual void write(std::string_view text) = 0;
    // True once writing can no longer succeed (for example a closed pipe); renderers stop early.
    virtual bool failed() const { return false; }
};

class StringSink final : public OutputSink {
public:
    void write(std::string_view text) override { text_.append(text); }
    std::string take() { return std::move(text_); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// Buffers writes and hands them to a file descriptor in large blocks.
class FileDescriptorSink final : public OutputSink {
public:
    explicit FileDescriptorSink(int fd, std::size_t bufferSize = 1 << 16);
    ~FileDescriptorSink() override;
    FileDescriptorSink(const FileDescriptorSink&) = delete;
    FileDescriptorSink& operator=(const FileDescriptorSink&) = delete;

    void write(std::string_view text) override;
    bool failed() const override { return error_ != 0; }
    // Writes out what is buffered; false when the descriptor refused it.
    bool flush();
    // The errno of the first failed write, or 0.
    int error() const { return error_; }

private:
    bool writeAll(std::string_view bytes);

    int fd_;
    std::size_t bufferSize_;
    std::string buffer_;
    int error_ = 0;
};

} // namespace pelto
