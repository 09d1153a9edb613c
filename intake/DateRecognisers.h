#pragma once

#include <string_view>

namespace pelto {

// An RFC 3339 internet date-time: "2026-05-30T10:00:00Z", optionally with fractional
// seconds, "Z" or a "+hh:mm" / "-hh:mm" offset. Fields must be in range.
bool isInternetDateTime(std::string_view text);

// Exactly "yyyy-MM-dd" with four, two and two ASCII digits and a real Gregorian date.
bool isCalendarDate(std::string_view text);

} // namespace pelto
