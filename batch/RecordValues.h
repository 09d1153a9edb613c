#pragma once

#include <cstddef>
#include <cstdint>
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
    // A null value: no value at all, which the formats write apart from the empty text (SQL
    // NULL, JSON null, an unquoted empty CSV cell). Its text is empty.
    bool isNull(std::size_t column) const {
        return hasNull_ && column < nulls_.size() && nulls_[column];
    }
    // Whether some value of the record is null: writers that look at values as one text
    // take their cell-by-cell path then.
    bool hasNull() const { return hasNull_; }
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
        if (hasNull_) {
            nulls_.clear();
            hasNull_ = false;
        }
    }
    // The text to append the next value to; `endValue` then closes it.
    std::string& open() { return text_; }
    void endValue() { ends_.push_back(text_.size()); }
    void push(std::string_view value) {
        text_.append(value);
        endValue();
    }
    void pushNull() {
        nulls_.resize(ends_.size() + 1, 0);
        nulls_.back() = 1;
        hasNull_ = true;
        endValue();
    }
    // Appends a copy of an earlier column's value (a null stays null).
    void pushCopyOf(std::size_t column) {
        if (isNull(column)) {
            pushNull();
            return;
        }
        const std::size_t begin = column == 0 ? 0 : ends_[column - 1];
        text_.append(text_, begin, ends_[column] - begin);
        endValue();
    }

private:
    std::string text_;
    std::vector<std::size_t> ends_;
    // One flag per column up to the last null one; only looked at when hasNull_.
    std::vector<std::uint8_t> nulls_;
    bool hasNull_ = false;
};

} // namespace pelto
