// The floating palette: one keystroke over a 200-provider registry (search, keep eight, one sample
// each, rows for the view; budget 0.5 ms), and a press of the palette shortcut until the palette
// has painted its first frame (through the hotkey manager, the coordinator and the real QML view,
// on the display in DISPLAY, else on the offscreen platform).
#include "app/AppCoordinator.h"
#include "engine/BuiltInMockProviderLoader.h"
#include "platform/fake/FakePlatform.h"
#include "quickinject/view/HUDViewModel.h"
#include "support/FakeDesktop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using namespace pelto;

// Runs the event loop until the condition holds or the time is up.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(100);
    }
    return true;
}

// The built-in catalogue plus copies of it under other names and ids, 200 providers in all, so
// every word list and generator is a real one.
class TwoHundredProviders final : public RegistryLoading {
public:
    void loadRegistry(RegistryLoadCompletion completion) override {
        const auto& builtIns = builtInProviders();
        RegistryLoadResult result;
        for (std::size_t i = 0; result.providers.size() < 200; ++i) {
            AnyMockProvider provider = builtIns[i % builtIns.size()];
            if (i >= builtIns.size()) {
                provider.id = Uuid::fromHalves(0xC000000000004000ULL, 0x8000000000000000ULL + i);
                provider.displayName += " " + std::to_string(i / builtIns.size());
                provider.isLocked = false;
            }
            result.providers.push_back(std::move(provider));
        }
        completion(std::move(result));
    }
};

// The shared services of the app, with stand-ins for the desktop.
struct Services : FakeDesktop {
    Services()
        : FakeDesktop(InjectionEngine::defaultRestoreDelay,
                      std::make_shared<TwoHundredProviders>()) {
        registry.reload();
        waitFor([&] { return registry.providers().size() == 200; });
    }

    NotificationCenter notifications;
};

Services& services() {
    static Services shared;
    return shared;
}

// Typing "phone number" key by key, then erasing it: every prefix is one keystroke.
void BM_PaletteKeystroke(benchmark::State& state) {
    Services& s = services();
    HUDViewModel model(s.registry, s.engine, s.permission, s.pasteboard, s.settings, {}, {});
    const QString typed = QStringLiteral("phone number");
    QStringList queries;
    for (qsizetype length = 0; length <= typed.size(); ++length) {
        queries << typed.left(length);
    }
    for (qsizetype length = typed.size() - 1; length > 0; --length) {
        queries << typed.left(length);
    }
    std::size_t next = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        model.setQuery(queries[qsizetype(next++ % std::size_t(queries.size()))]);
        model.refresh();
        rows += model.visibleProviders().size();
        benchmark::DoNotOptimize(model.rows());
    }
    state.counters["rows"] = benchmark::Counter(double(rows) / double(state.iterations()));
    state.counters["providers"] = double(s.registry.providers().size());
}
BENCHMARK(BM_PaletteKeystroke)->Unit(benchmark::kMicrosecond);

// The same with the empty query, which always shows eight rows.
void BM_PaletteKeystrokeEightRows(benchmark::State& state) {
    Services& s = services();
    HUDViewModel model(s.registry, s.engine, s.permission, s.pasteboard, s.settings, {}, {});
    model.setQuery(QString());
    for (auto _ : state) {
        model.refresh();
        benchmark::DoNotOptimize(model.rows());
    }
    state.counters["rows"] = double(model.visibleProviders().size());
}
BENCHMARK(BM_PaletteKeystrokeEightRows)->Unit(benchmark::kMicrosecond);

// Shortcut press → palette painted. The first press, which also builds the window and loads the
// QML view, is the counter first_ms; the iterations time the later ones. Each closes the palette
// again (not timed) with a second press.
void BM_ShortcutToPalettePainted(benchmark::State& state) {
    Services& s = services();
    AppCoordinator coordinator(s.registry, s.permission, s.engine, s.pasteboard, s.shortcuts,
                               s.activeWindow, s.settings, s.notifications, {});
    coordinator.start();
    bool painted = false;
    QObject::connect(&coordinator, &AppCoordinator::palettePainted,
                     [&](qint64) { painted = true; });
    // press: the shortcut until the palette has painted, in seconds (negative: it never did).
    const auto press = [&] {
        QElapsedTimer timer;
        painted = false;
        timer.start();
        s.shortcuts.press(HotkeyManager::hudHotKeyID);
        if (!waitFor([&] { return painted; })) {
            return -1.0;
        }
        const double seconds = double(timer.nsecsElapsed()) * 1e-9;
        s.shortcuts.press(HotkeyManager::hudHotKeyID); // closes it again
        waitFor([&] { return !coordinator.hudWindowController()->isVisible(); });
        return seconds;
    };
    const double firstMilliseconds = press() * 1e3; // builds the window and loads the view
    for (auto _ : state) {
        const double seconds = press();
        if (seconds < 0) {
            state.SkipWithError("the palette never painted");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["first_ms"] = firstMilliseconds;
    state.SetLabel(QGuiApplication::platformName().toStdString());
    coordinator.teardown();
}
BENCHMARK(BM_ShortcutToPalettePainted)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Pin everything the app would read from the user's session.
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("PELTO_UNDER_TEST", "1");
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
