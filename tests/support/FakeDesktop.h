#pragma once

#include "engine/RegistryManager.h"
#include "engine/SettingsStore.h"
#include "platform/fake/FakePlatform.h"
#include "quickinject/AccessibilityPermissionService.h"
#include "quickinject/InjectionEngine.h"
#include "support/FakeRegistryLoader.h"

#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <memory>

// The app's shared services over in-memory stand-ins for the desktop. Members are declared in
// the order they depend on each other (the permission service and the injection engine keep
// references to the ones above them), so every Qt test and benchmark builds them the same way.
struct FakeDesktop {
    // A registry over the fake loader (set its providers, then loadRegistry()), or over
    // `registryLoader`; `restoreDelay` is the injection engine's wait before it restores.
    explicit FakeDesktop(
        std::chrono::milliseconds restoreDelay = pelto::InjectionEngine::defaultRestoreDelay,
        std::shared_ptr<pelto::RegistryLoading> registryLoader = nullptr)
        : registry(registryLoader ? std::move(registryLoader) : loader)
        , engine(permission, pasteboard, keystrokes, activeWindow, settings, restoreDelay) {
        QObject::connect(&registry, &pelto::RegistryManager::customLoadErrorsChanged,
                         [this] { ++appliedLoads; });
        // Another application's text field has the keyboard focus, as when the user works.
        activeWindow.window = pelto::WindowIdentity{targetWindowId, QStringLiteral("zenity"),
                                                    QStringLiteral("Zenity")};
    }

    static constexpr std::uint64_t targetWindowId = 4242;

    // Reloads the registry and runs the event loop until the result is applied.
    bool loadRegistry(int timeoutMs = 10000) {
        const int before = appliedLoads;
        registry.reload();
        const bool loaded = QTest::qWaitFor([&] { return appliedLoads > before; }, timeoutMs);
        QCoreApplication::processEvents();
        return loaded;
    }

    std::shared_ptr<FakeRegistryLoader> loader = std::make_shared<FakeRegistryLoader>();
    int appliedLoads = 0;
    pelto::RegistryManager registry;
    pelto::FakePasteboard pasteboard;
    pelto::FakeKeystrokePoster keystrokes;
    pelto::FakeTrustChecker trust;
    pelto::FakeActiveWindow activeWindow;
    pelto::FakeUrlOpener urlOpener;
    pelto::FakeGlobalShortcuts shortcuts;
    pelto::MemorySettingsStore settings;
    pelto::AccessibilityPermissionService permission{trust, urlOpener, QUrl()};
    pelto::InjectionEngine engine;
};
