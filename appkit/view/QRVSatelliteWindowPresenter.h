#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickView>
#include <QSize>
#include <QUrl>

#include <memory>

// Opens the kit's secondary windows (welcome, About, Support, Settings) from QML views, one
// window per identifier: asking again for an identifier that is open brings that window to the
// front instead of opening a second one. Escape and Ctrl+W close a window.
class QRVSatelliteWindowPresenter final : public QObject {
    Q_OBJECT
public:
    struct Window {
        QString identifier;
        QString title;
        QSize size;
        QSize minimumSize;
        // A QML view with `required property <ViewModel> viewModel`.
        QUrl source;
        // Becomes the window's child: it lives exactly as long as the window.
        QObject* viewModel = nullptr;
        // Closed windows are released, unless kept for reuse (the About window).
        bool keptWhenClosed = false;
    };

    explicit QRVSatelliteWindowPresenter(QObject* parent = nullptr);
    ~QRVSatelliteWindowPresenter() override;

    // Shows the window with this identifier, creating it when there is none; returns it. When one
    // exists, the given view model is discarded. Null when the view failed to load (logged).
    QQuickView* present(Window window);
    // The open (or kept) window with this identifier, or null.
    QQuickView* window(const QString& identifier) const;
    // Closes the window with this identifier, if any.
    void close(const QString& identifier);

    // Made with the first window, so an app that never opens one never pays for it.
    QQmlEngine& engine();

signals:
    // A window went off screen (closed by the user or by close()).
    void windowClosed(const QString& identifier);

private:
    std::unique_ptr<QQmlEngine> engine_;
    QHash<QString, QPointer<QQuickView>> windows_;
};
