#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelto {

// One record's values, one per column, kept end to end in one text: each value is appended
// where the one before it ended, so a record costs no allocation once the text has its room,
// and a writer can check every value of a record for characters to escape in one pass.
class RecordValues {
public:
    std::size_t size() const { return ends_.size(); }
    std::string_view operator[](std::size_t column) const {
        const std::size_t begin = column == 0 ? 0 : ends_[column - 1];
        return {text_.data() + begin, ends_[column] - begin};
    }
    bool isEmpty(std::size_t column) const {
        return ends_[column] == (column == 0 ? 0 : ends_[column - 1]);
    }
    // Whether the first byte of some value that is not empty satisfies `test`.
    template <class Test> bool anyStartsWith(Test test) const {
        std::size_t begin = 0;
        for (const std::size_t end : ends_) {
            if (begin < end && test(text_[begin])) {
                return true;
            }
            begin = end;
        }
        return false;
    }
    // Every value, end to end.
    std::string_view text() const { return text_; }

    void clear() {
        text_.clear();
        ends_.clear();
    }
    // The text to append the next value to; `endValue` then closes it.
    std::string& open() { return text_; }
    void endValue() { ends_.push_back(text_.size()); }
    void push(std::string_view value) {
        text_.append(value);
        endValue();
    }
    // Appends a copy of an earlier column's value.
    void pushCopyOf(std::size_t column) {
        const std::size_t begin = column == 0 ? 0 : ends_[column - 1];
        text_.append(text_, begin, ends_[column] - begin);
        endValue();
    }

private:
    std::string text_;
    std::vector<std::size_t> ends_;
};

} // namespace pelto
