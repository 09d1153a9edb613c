#pragma once

#include "ExportPanel.h"

#include <QPointer>
#include <QWindow>

class QFileDialog;

namespace pelto {

// Qt's own file dialog (the desktop's native one where a platform theme offers it), shown
// window-modal with open(), so the event loop keeps running while it is up.
class QtExportPanel final : public ExportPanel {
public:
    // `parent`: the window the dialog stays above (may be null).
    explicit QtExportPanel(QWindow* parent = nullptr);
    ~QtExportPanel() override;
    void open(const Request& request, Completion completion) override;

private:
    QPointer<QWindow> parent_;
    QPointer<QFileDialog> dialog_;
};

} // namespace pelto
