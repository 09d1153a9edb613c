/*
 * Decides by position whether a text is an internet date-time or a plain calendar date, without a
 * regex or a date library. Both public checks start with startsWithDate; the date-time check then
 * walks through the time, the fraction and the zone, and accepts only when the zone ends exactly
 * where the text does.
 */
#include "DateRecognisers.h"

namespace pelto {

namespace {

// The value of `count` ASCII digits at `position`, or -1.
int digitsAt(std::string_view text, std::size_t position, std::size_t count) {
    // A field cut off by the end of the text gives -1 just like a non-digit, so callers need only
    // a range check.
    if (position + count > text.size()) {
        return -1;
    }
    int value = 0;
    for (std::size_t i = position; i < position + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return -1;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// "yyyy-MM-dd" at the start of the text, as a real date.
bool startsWithDate(std::string_view text) {
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    static constexpr int daysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2024-02-29 passes; 2023-02-29 and 1900-02-29 fail, as 1900 divides by 100 but not by 400.
    const int lastDay = month == 2 && isLeapYear(year) ? 29 : daysInMonth[month - 1];
    return day <= lastDay;
}

// "HH:mm" at `position` with an hour below 24 and a minute below 60.
bool hoursMinutesAt(std::string_view text, std::size_t position) {
    if (position + 5 > text.size() || text[position + 2] != ':') {
        return false;
    }
    const int hour = digitsAt(text, position, 2);
    const int minute = digitsAt(text, position + 3, 2);
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60;
}

} // namespace

// The minimum of 20 is 19 characters up to the seconds plus at least one for the zone, which keeps
// each fixed index below, 19 included, inside the text.
bool isInternetDateTime(std::string_view text) {
    // yyyy-MM-ddTHH:mm:ss, then fractional seconds, then Z or an offset.
    if (text.size() < 20 || !startsWithDate(text) || text[10] != 'T' || !hoursMinutesAt(text, 11) ||
        text[16] != ':') {
        return false;
    }
    const int second = digitsAt(text, 17, 2);
    if (second < 0 || second > 59) {
        return false;
    }
    std::size_t position = 19;
    if (text[position] == '.') {
        const std::size_t digitsStart = ++position;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
            ++position;
        }
        if (position == digitsStart) {
            return false;
        }
    }
    if (position >= text.size()) {
        return false;
    }
    if (text[position] == 'Z') {
        return position + 1 == text.size();
    }
    if (text[position] != '+' && text[position] != '-') {
        return false;
    }
    // An offset is a sign and five characters ("+02:00"), so exactly six must remain from the sign
    // on.
    return position + 6 == text.size() && hoursMinutesAt(text, position + 1);
}

bool isCalendarDate(std::string_view text) {
    return text.size() == 10 && startsWithDate(text);
}

} // namespace pelto
