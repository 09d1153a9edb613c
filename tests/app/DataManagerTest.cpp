/*
 * Checks DataManagerViewModel against fakes: the texts it shows for a registry, its filter, the
 * path it copies, its reload indicator, and the locale it stores. Screen builds the view model
 * over a fake desktop, a data folder and an in-memory store, and the providers given to it reach
 * the registry once a load has run. GatedLoader takes the loader's place where a test must choose
 * the order in which overlapping loads finish. Where a result arrives through the Qt event loop,
 * the test waits with processUntil before it reads the model.
 */
#include "SettingsFixture.h"
#include "app/settings/DataManagerViewModel.h"
#include "engine/BuiltInMockProviderLoader.h"
#include "engine/LocalCustomMockStore.h"
#include "quickinject/view/HUDViewModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace pelto;
using namespace settings_fixture;

namespace {

// A loader that holds every load until the test releases it, and counts the loads.
class GatedLoader final : public RegistryLoading {
public:
    // Keeps the completion and returns without calling it, so the registry sees a load that has
    // started but not ended. The notify wakes a test blocked in waitForLoads.
    void loadRegistry(RegistryLoadCompletion completion) override {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(completion));
        changed_.notify_all();
    }
    // Blocks the calling thread and runs no Qt events meanwhile. Gives false if fewer than count
    // loads have arrived after 20 seconds, so a missing load fails the test and does not hang it.
    bool waitForLoads(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20),
                                 [&] { return pending_.size() >= count; });
    }
    // The index counts loads from 0 in the order they arrived; at() throws for one that has not
    // arrived yet, so call waitForLoads first.
    void release(std::size_t index, RegistryLoadResult result) {
        RegistryLoadCompletion completion;
        {
            std::lock_guard lock(mutex_);
            // Copied, not moved out: the entry stays in the list, so later indexes and the count
            // from loads() do not shift after a release.
            completion = pending_.at(index);
        }
        // Called after the lock is gone. A completion that started another load would otherwise
        // deadlock on the mutex in loadRegistry.
        completion(std::move(result));
    }
    std::size_t loads() const {
        std::lock_guard lock(mutex_);
        return pending_.size();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<RegistryLoadCompletion> pending_;
};

// The data manager over the fake desktop, a data folder of its own and an in-memory store.
struct Screen {
    // Leaves the registry unloaded: the providers wait in the fake's loader until a test calls
    // desktop.loadRegistry(). Passing a storage replaces the one of the data folder, which lets a
    // test use a path that cannot be resolved.
    explicit Screen(std::vector<AnyMockProvider> providers,
                    std::shared_ptr<RegistryLoading> loader = nullptr,
                    std::optional<LocalStorage> storage = std::nullopt)
        : desktop(InjectionEngine::defaultRestoreDelay, std::move(loader)) {
        desktop.loader->set(std::move(providers));
        // Made in the body, after the loader has its providers, from members that are already
        // built.
        model = std::make_unique<DataManagerViewModel>(desktop.registry, desktop.permission,
                                                       desktop.pasteboard, desktop.settings,
                                                       storage.value_or(data.storage), store);
    }

    // Reads the rows through the model's display name role, so the list holds what the filter lets
    // through, in the order shown.
    QStringList names() const {
        QStringList list;
        auto* providers = model->providerModel();
        for (int row = 0; row < providers->rowCount(); ++row) {
            list.append(
                providers->data(providers->index(row), ProviderExplorerModel::displayNameRole)
                    .toString());
        }
        return list;
    }

    // The model is declared last and so destroyed first, while the folder, store and desktop it
    // was built over still exist.
    DataFolder data;
    MemoryCustomMockStore store;
    FakeDesktop desktop;
    std::unique_ptr<DataManagerViewModel> model;
};

// Numbers 1 to 20 are built-in and 21 to 23 custom, so the two groups have different sizes and a
// mixed-up count would show.
std::vector<AnyMockProvider> twentyBuiltInsAndThreeCustom() {
    std::vector<AnyMockProvider> providers;
    for (int n = 1; n <= 20; ++n) {
        providers.push_back(provider(n, "Built-in " + std::to_string(n), "b"));
    }
    for (int n = 21; n <= 23; ++n) {
        providers.push_back(
            provider(n, "Custom " + std::to_string(n), "c", MockCategory::custom, false));
    }
    return providers;
}

// Runs the event loop while it polls, so queued results can arrive. Returns as soon as done()
// holds, or false after 20 seconds.
bool processUntil(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 20000);
}

} // namespace

TEST(DataManager, CardsAndFooterCountTheRegistry) {
    Screen screen(twentyBuiltInsAndThreeCustom());
    auto& model = *screen.model;
    EXPECT_EQ(model.builtInValue(), "0 JSON-backed") << "nothing loaded yet";
    ASSERT_TRUE(screen.desktop.loadRegistry());
    EXPECT_EQ(model.builtInValue(), "20 JSON-backed");
    EXPECT_EQ(model.customRegistryValue(), "3 Loaded");
    // The footer counts both groups, 20 + 3 = 23, while the cards above count them apart.
    EXPECT_EQ(model.footerText(), "23 providers loaded from local sources.");
    EXPECT_EQ(model.registryValue(), "Local JSON");
    EXPECT_EQ(model.filteredCount(), 23);

    // The fake's flag is changed first and refreshTrust called after it; the texts are read once
    // in each state.
    screen.desktop.trust.trusted = true;
    model.refreshTrust();
    EXPECT_EQ(model.accessibilityTitle(), "Direct typing");
    EXPECT_EQ(model.accessibilityValue(), "Available");
    EXPECT_EQ(model.openAccessibilityText(), "Allow Direct Typing");
    screen.desktop.trust.trusted = false;
    model.refreshTrust();
    EXPECT_EQ(model.accessibilityValue(), "Not allowed yet");
}

TEST(DataManager, FilterMatchesNameCategoryAndSearchWords) {
    Screen screen(builtInProviders());
    ASSERT_TRUE(screen.desktop.loadRegistry());
    auto& model = *screen.model;
    const auto& all = screen.desktop.registry.providers();
    ASSERT_GE(all.size(), 20u);

    // Part of a word is enough: "fin" must bring up each finance provider through its category,
    // even one whose name does not contain it.
    model.setQuery("fin");
    const QStringList shown = screen.names();
    int finance = 0;
    for (const auto& p : all) {
        if (p.category == MockCategory::finance) {
            ++finance;
            EXPECT_TRUE(shown.contains(QString::fromStdString(p.displayName))) << p.displayName;
        }
    }
    // Guards the loop above, which would pass without checking a thing if the registry had no
    // finance provider. The next check proves that the query hides at least one row.
    EXPECT_GT(finance, 0);
    EXPECT_LT(shown.size(), int(all.size()));

    // Each row pairs a query with a rule written out here, apart from the view model's own filter.
    // Blank queries must show everything, and "\n EMAIL\t" must match as "email", so outer white
    // space and case do not count.
    const struct {
        const char* query;
        std::function<bool(const AnyMockProvider&)> expected;
    } rows[] = {
        {"   ", [](const AnyMockProvider&) { return true; }},
        {"", [](const AnyMockProvider&) { return true; }},
        {"\n EMAIL\t",
         [](const AnyMockProvider& p) {
             auto has = [](const std::string& text) {
                 return QString::fromStdString(text).contains("email", Qt::CaseInsensitive);
             };
             // A hit in one of the three places is enough: the name, the raw category or a search
             // word.
             return has(p.displayName) || has(std::string(rawValue(p.category))) ||
                    std::any_of(p.searchTokens.begin(), p.searchTokens.end(), has);
         }},
        {"no such provider", [](const AnyMockProvider&) { return false; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.query);
        model.setQuery(row.query);
        QStringList expected;
        // Walks the registry in its own order, so comparing the lists checks the order of the rows
        // as well as which are shown.
        for (const auto& p : all) {
            if (row.expected(p)) {
                expected.append(QString::fromStdString(p.displayName));
            }
        }
        EXPECT_EQ(screen.names(), expected) << "in the registry's order";
    }
    model.setQuery("email");
    model.clearQuery();
    EXPECT_EQ(model.filteredCount(), int(all.size()));
}

TEST(DataManager, PathAndCopyPath) {
    {
        Screen screen({});
        EXPECT_TRUE(screen.model->pathAvailable());
        EXPECT_EQ(screen.model->customMocksPath().toStdString(), screen.data.file().string());
        screen.model->copyPath();
        EXPECT_EQ(screen.desktop.pasteboard.text(),
                  QString::fromStdString(screen.data.file().string()));
        // Showing and copying the path must not create the data folder.
        EXPECT_FALSE(std::filesystem::exists(screen.data.folder())) << "no file is touched";
    }
    {
        // The resolver gives no folder, so the view model has no path to offer and must show the
        // reason instead.
        Screen screen({}, nullptr, LocalStorage([](const std::string&) { return std::nullopt; }));
        auto& model = *screen.model;
        EXPECT_FALSE(model.pathAvailable());
        EXPECT_EQ(model.pathErrorText(), "Unable to resolve the XDG data directory.");
        EXPECT_TRUE(model.customMocksPath().isEmpty());
        EXPECT_EQ(model.registryValue(), "Unavailable");
        // Puts other text on the pasteboard first, so the check below proves that copyPath
        // replaced it. Without a path, the error text is what gets copied.
        screen.desktop.pasteboard.writeFromElsewhere(PasteboardContent::fromText("before"));
        model.copyPath();
        EXPECT_EQ(screen.desktop.pasteboard.text(), "Unable to resolve the XDG data directory.");
    }
}

TEST(DataManager, OverlappingReloadsClearTheIndicatorAfterTheLast) {
    auto loader = std::make_shared<GatedLoader>();
    Screen screen({}, loader);
    auto& model = *screen.model;
    // Counts the changes of the indicator, not its value: one when it goes on and a second when it
    // goes off. A flicker between overlapping reloads would raise the count.
    QSignalSpy reloading(&model, &DataManagerViewModel::isReloadingChanged);

    screen.desktop.registry.reload(); // started elsewhere (start-up): no indicator
    EXPECT_FALSE(model.isReloading());
    model.reload();
    EXPECT_TRUE(model.isReloading());
    model.reload(); // e.g. Reload pressed during a builder save
    // All three loads must be held before one is released: index 0 is the registry's own reload, 1
    // and 2 are the view model's.
    ASSERT_TRUE(loader->waitForLoads(3));
    EXPECT_EQ(reloading.count(), 1);

    // The latest finishes first and is applied; one started here is still out.
    loader->release(2, {{provider(1, "Latest", "x")}, {}});
    // The provider count goes from 0 to 1 only when the result of load 2 is applied, which makes
    // it the sign to wait for.
    ASSERT_TRUE(processUntil([&] { return screen.desktop.registry.providers().size() == 1; }));
    // Gives anything still queued by that load a chance to run, so an indicator cleared too early
    // would be caught by the next check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.isReloading());

    // The one started elsewhere ends: it was never ours.
    loader->release(0, {});
    // Nothing should change here, so there is no condition to wait for; the short wait gives a
    // wrong change time to appear.
    QTest::qWait(50);
    EXPECT_TRUE(model.isReloading());

    // The earlier one of ours ends last, its result discarded: now the indicator clears.
    loader->release(1, {});
    ASSERT_TRUE(processUntil([&] { return !model.isReloading(); }));
    // Two in all: on with the first reload of the view model, off after its last one.
    EXPECT_EQ(reloading.count(), 2);
    // Loads 0 and 1 ended later with empty results, and neither may replace the list of the newest
    // load.
    EXPECT_EQ(screen.names(), QStringList{"Latest"});
}

TEST(DataManager, OpeningTheScreenReadsNoFile) {
    auto loader = std::make_shared<GatedLoader>();
    DataFolder data;
    // A valid file is really there, so the test does not pass merely because there was nothing to
    // read.
    data.write(R"({"version":2,"mocks":[]})");
    FakeDesktop desktop(InjectionEngine::defaultRestoreDelay, loader);
    LocalCustomMockStore store(data.storage);
    DataManagerViewModel model(desktop.registry, desktop.permission, desktop.pasteboard,
                               desktop.settings, data.storage, store);
    // Refreshing the path is part of opening the screen and must not start a load either.
    model.refreshPath();
    QTest::qWait(50);
    EXPECT_EQ(loader->loads(), 0u) << "the registry is not reloaded";
    EXPECT_EQ(desktop.registry.reloadGeneration(), 0);

    // With the in-memory store: the builder does not read the file either.
    Screen screen({});
    // The fake store counts its own loads, which shows a read by the builder that the registry's
    // loader would not see.
    EXPECT_EQ(screen.store.loads, 0);
}

TEST(DataManager, LocalePickerStoresTheChoiceAndPalettesFollow) {
    Screen screen({provider(1, "City", "x")});
    ASSERT_TRUE(screen.desktop.loadRegistry());
    auto& model = *screen.model;
    EXPECT_EQ(model.localeNames(),
              (QStringList{"English (US)", QString::fromUtf8("Türkçe (TR)"), "Deutsch (DE)"}));
    EXPECT_EQ(model.localeIndex(), 0) << "en-US when nothing is stored";
    EXPECT_FALSE(screen.desktop.settings.string(generationLocaleKey)) << "nothing written yet";

    HUDViewModel palette(
        screen.desktop.registry, screen.desktop.engine, screen.desktop.permission,
        screen.desktop.pasteboard, screen.desktop.settings, [](int) {}, [] {});
    // Fills the palette before the spies exist, so the rows counted later come from the change of
    // locale.
    palette.refresh();
    QSignalSpy paletteRows(&palette, &HUDViewModel::rowsChanged);
    QSignalSpy samples(model.providerModel(), &QAbstractItemModel::dataChanged);

    // Index 2 is the third name in the list, "Deutsch (DE)", and is stored as "de-DE".
    model.chooseLocale(2);
    EXPECT_EQ(screen.desktop.settings.string(generationLocaleKey), "de-DE");
    EXPECT_EQ(model.localeIndex(), 2);
    EXPECT_EQ(model.selectedLocaleRaw(), "de-DE");
    ASSERT_TRUE(processUntil([&] { return paletteRows.count() > 0; }))
        << "an open palette regenerates its samples";
    EXPECT_EQ(palette.generationLocaleRaw(), "de-DE");
    // One signal for the whole change. Its third argument holds the changed roles, and naming the
    // sample role alone tells views that names and other data stay as they were.
    ASSERT_EQ(samples.count(), 1);
    EXPECT_EQ(samples.at(0).at(2).value<QList<int>>(),
              QList<int>{ProviderExplorerModel::sampleRole});

    model.chooseLocale(7); // not an entry: nothing
    EXPECT_EQ(screen.desktop.settings.string(generationLocaleKey), "de-DE");
}

TEST(DataManager, UnknownStoredLocaleShowsNoSelectionAndStaysStored) {
    Screen screen({});
    screen.desktop.settings.setString(generationLocaleKey, "fr-FR");
    // Lets a queued notice of the changed setting reach the open view model before it is read.
    QCoreApplication::processEvents();
    // -1 means that no entry is selected. The raw value is kept beside it, so a locale that the
    // picker does not know is not turned into en-US.
    EXPECT_EQ(screen.model->localeIndex(), -1);
    EXPECT_EQ(screen.model->selectedLocaleRaw(), "fr-FR");
    Screen reopened({});
    reopened.desktop.settings.setString(generationLocaleKey, "fr-FR");
    // The first half changes the setting under an open view model; this one is built when the
    // unknown value is already stored. Building it must not write a default over that value.
    DataManagerViewModel again(reopened.desktop.registry, reopened.desktop.permission,
                               reopened.desktop.pasteboard, reopened.desktop.settings,
                               reopened.data.storage, reopened.store);
    EXPECT_EQ(again.localeIndex(), -1);
    EXPECT_EQ(reopened.desktop.settings.string(generationLocaleKey), "fr-FR");
}

TEST(DataManager, AccessibilitySettingsAndTheValidationPanel) {
    Screen screen({});
    auto& model = *screen.model;
    screen.desktop.loader->set({provider(1, "City", "x")});
    ASSERT_TRUE(screen.desktop.loadRegistry());
    EXPECT_TRUE(model.validationMessages().isEmpty());

    // The fake desktop has no place that grants the permission.
    model.openAccessibilitySettings();
    EXPECT_EQ(model.permissionErrorText(), "Unable to open Accessibility settings.");
    // The same error also appears in the validation panel, which was empty before the attempt.
    EXPECT_EQ(model.validationMessages(), QStringList{"Unable to open Accessibility settings."});

    FakeDesktop desktop;
    // The same fake parts, but with a settings address given to the service, so the opener has
    // something to open and no error remains.
    AccessibilityPermissionService permission(desktop.trust, desktop.urlOpener,
                                              QUrl("https://example.com/direct-typing"));
    DataManagerViewModel withSettings(desktop.registry, permission, desktop.pasteboard,
                                      desktop.settings, screen.data.storage, screen.store);
    withSettings.openAccessibilitySettings();
    EXPECT_TRUE(withSettings.permissionErrorText().isEmpty());
    ASSERT_EQ(desktop.urlOpener.opened.size(), 1u);
    EXPECT_EQ(desktop.urlOpener.opened[0], QUrl("https://example.com/direct-typing"));
}

TEST(DataManager, BuilderSaveReloadsTheRegistry) {
    Screen screen({provider(1, "City", "x")});
    ASSERT_TRUE(screen.desktop.loadRegistry());
    auto& model = *screen.model;
    // The load above may already have moved the generation on, so the test compares with this
    // value and not with a fixed number.
    const qint64 before = screen.desktop.registry.reloadGeneration();
    model.builder()->setName("Coffee");
    model.builder()->setValues("Latte");
    model.saveCustomProvider();
    EXPECT_EQ(model.builder()->statusText(), "Added Coffee.");
    EXPECT_EQ(screen.desktop.registry.reloadGeneration(), before + 1);
    // Read before events run: the save must turn the indicator on at once, like a reload by hand.
    EXPECT_TRUE(model.isReloading());
    ASSERT_TRUE(processUntil([&] { return !model.isReloading(); }));

    model.saveCustomProvider(); // an empty form: no reload
    EXPECT_EQ(model.builder()->statusText(), "Provider name is required.");
    // A save refused by the form must not start a reload, so the generation stays one above where
    // it began.
    EXPECT_EQ(screen.desktop.registry.reloadGeneration(), before + 1);
}
