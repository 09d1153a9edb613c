/*
 * Shows a save dialog without blocking and passes its outcome to the completion. The dialog
 * deletes itself when closed, while a guarded pointer lets the panel delete it earlier, on a new
 * request or on destruction. A flag shared by the two signal handlers keeps a cancellation from
 * being reported after a choice.
 */
#include "QtExportPanel.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWindow>

namespace pelto {

QtExportPanel::QtExportPanel(QWindow* parent)
    : parent_(parent) {}

QtExportPanel::~QtExportPanel() {
    // Deleting the dialog also drops its connections, so the handler that captured `this` cannot
    // run once the panel is gone. The pointer is null if the dialog has already closed.
    delete dialog_.data();
}

QString QtExportPanel::startFolder() const {
    // Checked at each opening, because the folder may have been removed since the last export.
    if (!lastFolder_.isEmpty() && QFileInfo(lastFolder_).isDir()) {
        return lastFolder_;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void QtExportPanel::open(const Request& request, Completion completion) {
    // One dialog at a time: a second request replaces a dialog still on screen.
    delete dialog_.data();
    auto* dialog = new QFileDialog();
    dialog_ = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(request.filter);
    dialog->setDefaultSuffix(request.defaultSuffix);
    dialog->setDirectory(startFolder());
    dialog->selectFile(request.suggestedName);
    dialog->setWindowTitle(QStringLiteral("Export"));
    if (QWindow* parent = parent_.data()) {
        dialog->setWindowModality(Qt::WindowModal);
        dialog->winId(); // creates the native window, so it can stay above the parent
        if (QWindow* handle = dialog->windowHandle()) {
            handle->setTransientParent(parent);
        }
    }
    auto done = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [this, completion, done](const QString& path) {
                         *done = true;
                         // Set only on a choice, so cancelling keeps the earlier folder.
                         // "/home/me/out/a.csv" gives "/home/me/out".
                         lastFolder_ = QFileInfo(path).absolutePath();
                         completion(path.isEmpty() ? std::nullopt : std::optional(path));
                     });
    QObject::connect(dialog, &QDialog::rejected, dialog, [completion, done] {
        if (!*done) {
            *done = true;
            completion(std::nullopt);
        }
    });
    dialog->open();
}

} // namespace pelto
