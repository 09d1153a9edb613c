#pragma once

#include "ExportPanel.h"

#include <QPointer>
#include <QWindow>

class QFileDialog;

namespace pelto {

// Qt's own file dialog (the desktop's native one where a platform theme offers it), shown
// window-modal with open(), so the event loop keeps running while it is up. It opens in the
// folder of the previous export.
class QtExportPanel final : public ExportPanel {
public:
    // `parent`: the window the dialog stays above (may be null).
    explicit QtExportPanel(QWindow* parent = nullptr);
    ~QtExportPanel() override;
    void open(const Request& request, Completion completion) override;

private:
    // The folder of the last export while it exists, else Documents, else the home folder.
    QString startFolder() const;

    QPointer<QWindow> parent_;
    QString lastFolder_;
    QPointer<QFileDialog> dialog_;
};

} // namespace pelto
