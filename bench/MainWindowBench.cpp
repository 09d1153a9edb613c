// The main window: one keystroke in the quick inject workspace's search over a 200-provider
// registry (search, at most 30 listed in their order, previews for newly listed providers, the
// groups for the view; budget 1 ms), and a request for the window until its first frame, on the
// display in DISPLAY, else on the offscreen platform.
#include "BenchDesktop.h"
#include "app/MainWindowController.h"
#include "platform/fake/FakePlatform.h"
#include "quickinject/view/QuickInjectionViewModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickView>
#include <QThread>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

using namespace pelto;

// The main window opens on its workspaces, not on the first-run page.
struct Services : BenchDesktop {
    Services() { settings.setString("hasCompletedOnboarding", "true"); }
};

Services& services() {
    static Services shared;
    return shared;
}

QuickInjectionViewModel::Actions actions(Services& s) {
    return {
        .providersSource = [&s]() -> const std::vector<AnyMockProvider>& {
            return s.registry.providers();
        },
        .copyValue = [](const QString&) { return true; },
        .injectValue = [](const QString&,
                          std::function<void(InjectValueResult)> done) { done({}); },
        .trustStatus = [] { return true; },
        .requestTrust = [] {},
        .saveFavorites = [](const QString&) {},
    };
}

// Typing "phone number" key by key, then erasing it: every prefix is one keystroke.
void BM_QuickInjectKeystroke(benchmark::State& state) {
    Services& s = services();
    QuickInjectionViewModel model(actions(s), s.settings);
    model.appear();
    const QString typed = QStringLiteral("phone number");
    QStringList queries;
    for (qsizetype length = 0; length <= typed.size(); ++length) {
        queries << typed.left(length);
    }
    for (qsizetype length = typed.size() - 1; length > 0; --length) {
        queries << typed.left(length);
    }
    std::size_t next = 0;
    std::size_t listed = 0;
    for (auto _ : state) {
        model.setQuery(queries[qsizetype(next++ % std::size_t(queries.size()))]);
        listed += model.listedProviders().size();
        benchmark::DoNotOptimize(model.groups());
    }
    state.counters["listed"] = benchmark::Counter(double(listed) / double(state.iterations()));
    state.counters["providers"] = double(s.registry.providers().size());
}
BENCHMARK(BM_QuickInjectKeystroke)->Unit(benchmark::kMicrosecond);

// Return in the search field: the first result and eight new values.
void BM_QuickInjectReturn(benchmark::State& state) {
    Services& s = services();
    QuickInjectionViewModel model(actions(s), s.settings);
    model.appear();
    model.setQuery(QStringLiteral("email"));
    for (auto _ : state) {
        model.selectFirstResult();
        benchmark::DoNotOptimize(model.generatedValueList());
    }
}
BENCHMARK(BM_QuickInjectReturn)->Unit(benchmark::kMicrosecond);

// "pelto open quick" with no window → the new window's first frame. The first request, which
// also starts the QML engine, is the counter first_ms; the iterations build a window again after
// closing the previous one (close not timed).
void BM_MainWindowFirstShow(benchmark::State& state) {
    Services& s = services();
    MainWindowController controller(
        MainWindowController::Services{s.registry, s.engine, s.permission, s.pasteboard, s.settings,
                                       s.activeWindow, s.notifications});
    controller.start();
    qint64 painted = -1;
    QObject::connect(&controller, &MainWindowController::firstFramePainted,
                     [&](qint64 milliseconds) { painted = milliseconds; });
    const auto request = [&] {
        painted = -1;
        QElapsedTimer timer;
        timer.start();
        s.notifications.post(NotificationCenter::openQuick);
        if (!waitFor([&] { return painted >= 0; })) {
            return -1.0;
        }
        const double seconds = double(timer.nsecsElapsed()) * 1e-9;
        controller.close();
        QCoreApplication::processEvents();
        return seconds;
    };
    const double firstMilliseconds = request() * 1e3;
    for (auto _ : state) {
        const double seconds = request();
        if (seconds < 0) {
            state.SkipWithError("the main window never painted");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["first_ms"] = firstMilliseconds;
    state.SetLabel(QGuiApplication::platformName().toStdString());
}
BENCHMARK(BM_MainWindowFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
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
