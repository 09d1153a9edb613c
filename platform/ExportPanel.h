#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace pelto {

// The desktop's save dialog for exporting a file: it suggests a name, offers one file type,
// lets the user create folders and asks before replacing a file.
class ExportPanel {
public:
    struct Request {
        // "pelto-output.csv"
        QString suggestedName;
        // A name filter with patterns, never MIME types: "CSV (*.csv)".
        QString filter;
        // Appended by the dialog when the typed name has no extension: "csv".
        QString defaultSuffix;
    };
    // The chosen path, or nothing when the user cancelled.
    using Completion = std::function<void(std::optional<QString> path)>;

    virtual ~ExportPanel() = default;
    // Shows the dialog and returns at once; `completion` runs later on the main thread, exactly
    // once, unless the panel is destroyed first.
    virtual void open(const Request& request, Completion completion) = 0;
};

} // namespace pelto
