#pragma once

#include <map>
#include <string>

namespace pelto {

// One generated row: field name -> generated text. A field without a provider holds "".
struct GeneratedRecord {
    std::map<std::string, std::string> values;

    friend bool operator==(const GeneratedRecord&, const GeneratedRecord&) = default;
};

} // namespace pelto
