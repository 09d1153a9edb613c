#include "CustomProviderBuilderViewModel.h"

#include "engine/GenerationContext.h"
#include "engine/LocalStorage.h"
#include "engine/Random.h"
#include "engine/RegistryLoader.h"
#include "engine/Text.h"

#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace pelto {

namespace {

QString fromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string toStd(const QString& text) {
    return text.toStdString();
}

// Goes through UTF-8 so that names and searches are trimmed by the same engine function as the
// values. The bytes need a name of their own: trimmed() returns a view into them, which is copied
// before they go away.
QString trimmedText(const QString& text) {
    const std::string bytes = toStd(text);
    return fromStd(trimmed(bytes));
}

// Line feed, vertical tab, form feed, carriage return, next line, line and paragraph separators.
bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// The result points into the vector passed in, so it is usable only while that vector lives
// unchanged. Null when no provider has the id.
const AnyMockProvider* findProvider(const std::vector<AnyMockProvider>& providers, const Uuid& id) {
    const auto found = std::find_if(providers.begin(), providers.end(),
                                    [&id](const AnyMockProvider& p) { return p.id == id; });
    return found == providers.end() ? nullptr : &*found;
}

bool containsIgnoringCase(const std::string& text, const QString& needle) {
    return fromStd(text).contains(needle, Qt::CaseInsensitive);
}

} // namespace

CustomProviderBuilderViewModel::CustomProviderBuilderViewModel(CustomMockStoring& store,
                                                               const RegistryManager& registry,
                                                               const SettingsStore& settings,
                                                               QObject* parent)
    : QObject(parent)
    , store_(store)
    , registry_(registry)
    , settings_(settings) {
    // Segments refer to providers by id only, so a registry change leaves segments_ alone; picker
    // rows, labels and preview are looked up again.
    connect(&registry_, &RegistryManager::providersChanged, this, [this] {
        emit pickerProvidersChanged();
        emit segmentsChanged(); // a chip of a provider that went reads "{Missing}"
        refreshPreview();
    });
    // Settings are written on the main thread; a write from elsewhere is followed there.
    settingsObserver_ = settings_.addObserver([this](std::string_view key) {
        if (key == generationLocaleKey) {
            QMetaObject::invokeMethod(this, &CustomProviderBuilderViewModel::refreshPreview,
                                      Qt::AutoConnection);
        }
    });
}

// The observer captures this object and would be called on a destroyed one if it stayed
// registered. The registry connection needs no such step, as Qt drops it with the QObject.
CustomProviderBuilderViewModel::~CustomProviderBuilderViewModel() {
    settings_.removeObserver(settingsObserver_);
}

void CustomProviderBuilderViewModel::setName(const QString& name) {
    if (name == name_) {
        return;
    }
    name_ = name;
    emit nameChanged();
    updateCanSave();
}

void CustomProviderBuilderViewModel::setValues(const QString& values) {
    if (values == values_) {
        return;
    }
    values_ = values;
    emit valuesChanged();
    updateCanSave();
}

QString CustomProviderBuilderViewModel::category() const {
    return fromStd(rawValue(category_));
}

// A text that names no category is ignored: the old category stays and no signal is sent.
void CustomProviderBuilderViewModel::setCategory(const QString& raw) {
    if (const auto category = mockCategoryFromRawValue(toStd(raw))) {
        setCategoryValue(*category);
    }
}

void CustomProviderBuilderViewModel::setCategoryValue(MockCategory category) {
    if (category == category_) {
        return;
    }
    category_ = category;
    emit categoryChanged();
}

QStringList CustomProviderBuilderViewModel::categoryNames() {
    QStringList names;
    for (const MockCategory category : allMockCategories) {
        names.append(fromStd(rawValue(category)));
    }
    return names;
}

// Counts in the order of allMockCategories, which categoryNames() follows too, so the index fits
// that list.
int CustomProviderBuilderViewModel::categoryIndex() const {
    return int(std::find(allMockCategories.begin(), allMockCategories.end(), category_) -
               allMockCategories.begin());
}

// Values and segments both survive a switch of kind. Only the question whether the form can be
// saved is asked again, since it looks at the content of the chosen kind.
void CustomProviderBuilderViewModel::setKind(Kind kind) {
    if (kind == kind_) {
        return;
    }
    kind_ = kind;
    emit kindChanged();
    updateCanSave();
}

// Indexes follow kindNames(): 0 is the static list, 1 the composite. Others, such as -1 for no
// selection, change nothing.
void CustomProviderBuilderViewModel::setKindIndex(int index) {
    if (index == 0 || index == 1) {
        setKind(index == 0 ? Kind::staticList : Kind::composite);
    }
}

QStringList CustomProviderBuilderViewModel::kindNames() {
    return {QStringLiteral("Static List"), QStringLiteral("Composite")};
}

// The literal is a draft until addLiteral() turns it into a segment, so canSave() does not depend
// on it.
void CustomProviderBuilderViewModel::setLiteral(const QString& literal) {
    if (literal == literal_) {
        return;
    }
    literal_ = literal;
    emit literalChanged();
}

void CustomProviderBuilderViewModel::setProviderSearch(const QString& search) {
    if (search == providerSearch_) {
        return;
    }
    providerSearch_ = search;
    emit providerSearchChanged();
    // A selection the picker no longer lists would be added by "Add Token" unseen.
    if (selectedProviderID_) {
        const auto choices = filteredProviders(registry_.providers());
        if (!findProvider(choices, *selectedProviderID_)) {
            selectedProviderID_.reset();
            emit selectedProviderIDChanged();
        }
    }
    emit pickerProvidersChanged();
}

QString CustomProviderBuilderViewModel::selectedProviderID() const {
    return selectedProviderID_ ? fromStd(selectedProviderID_->uppercaseString()) : QString();
}

// A text that does not parse as a UUID gives an empty optional and so clears the selection. Two
// empty optionals compare equal, so clearing twice sends no second signal.
void CustomProviderBuilderViewModel::setSelectedProviderID(const QString& id) {
    std::optional<Uuid> selection = Uuid::parse(toStd(id));
    if (selection == selectedProviderID_) {
        return;
    }
    selectedProviderID_ = selection;
    emit selectedProviderIDChanged();
    emit pickerProvidersChanged();
}

QVariantList CustomProviderBuilderViewModel::pickerProviders() const {
    QVariantList rows;
    for (const auto& provider : filteredProviders(registry_.providers())) {
        rows.append(QVariantMap{
            {QStringLiteral("id"), fromStd(provider.id.uppercaseString())},
            {QStringLiteral("displayName"), fromStd(provider.displayName)},
        });
    }
    return rows;
}

QStringList CustomProviderBuilderViewModel::pickerNames() const {
    QStringList names{QStringLiteral("Select provider")};
    for (const auto& provider : filteredProviders(registry_.providers())) {
        names.append(fromStd(provider.displayName));
    }
    return names;
}

// Entry 0 is the "Select provider" line of pickerNames(), so the provider at position 1 of the
// filtered list has index 2. A selection that is not in the list also gives 0.
int CustomProviderBuilderViewModel::pickerIndex() const {
    if (!selectedProviderID_) {
        return 0;
    }
    const auto choices = filteredProviders(registry_.providers());
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].id == *selectedProviderID_) {
            return int(i) + 1;
        }
    }
    return 0;
}

// The reverse of pickerIndex(). With three providers listed, index 2 selects choices[1], while 0,
// negative numbers and 4 or more clear the selection.
void CustomProviderBuilderViewModel::choosePickerEntry(int index) {
    const auto choices = filteredProviders(registry_.providers());
    if (index <= 0 || index > int(choices.size())) {
        setSelectedProviderID(QString());
        return;
    }
    setSelectedProviderID(fromStd(choices[std::size_t(index - 1)].id.uppercaseString()));
}

QVariantList CustomProviderBuilderViewModel::segmentRows() const {
    QVariantList rows;
    for (const auto& segment : segments_) {
        rows.append(QVariantMap{
            {QStringLiteral("label"), segmentLabel(segment, registry_.providers())},
            {QStringLiteral("identity"), fromStd(segment.identity())},
        });
    }
    return rows;
}

// Asks for the same things save() checks before it loads the file: a name that is not blank, and
// content for the chosen kind. A value text of ",," does not count, because parsing leaves nothing
// of it.
bool CustomProviderBuilderViewModel::canSave() const {
    if (trimmedText(name_).isEmpty()) {
        return false;
    }
    return kind_ == Kind::composite ? !segments_.empty() : !parsedValues().empty();
}

// Success is read from the wording: save() reports "Added Name." when it is done, so a change to
// that text has to be made here too. No status at all is not a success.
bool CustomProviderBuilderViewModel::statusIsSuccess() const {
    return status_ && status_->startsWith(QStringLiteral("Added"));
}

std::vector<std::string> CustomProviderBuilderViewModel::parsedValues() const {
    return parseValues(values_);
}

// Splits at commas and line breaks, trims each piece and drops the empty ones; order and
// duplicates are kept. For "a,b\r\n\nc" the comma ends "a", the carriage return ends "b", the two
// line feeds yield empty pieces, and the end of the text gives "c". There is no quoting, so a
// value cannot contain a comma.
std::vector<std::string> CustomProviderBuilderViewModel::parseValues(const QString& text) {
    std::vector<std::string> values;
    qsizetype start = 0;
    const auto take = [&](qsizetype end) {
        const std::string piece = toStd(text.mid(start, end - start));
        const std::string_view kept = trimmed(piece);
        if (!kept.empty()) {
            values.emplace_back(kept);
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(',') || isLineBreak(c)) {
            take(i);
            start = i + 1;
        }
    }
    // The last piece has no separator behind it; without this call "a,b" would lose "b".
    take(text.size());
    return values;
}

std::vector<AnyMockProvider> CustomProviderBuilderViewModel::filteredProviders(
    const std::vector<AnyMockProvider>& providers) const {
    const QString search = trimmedText(providerSearch_);
    if (search.isEmpty()) {
        return providers;
    }
    std::vector<AnyMockProvider> kept;
    for (const auto& provider : providers) {
        const bool matches = containsIgnoringCase(provider.displayName, search) ||
                             std::any_of(provider.searchTokens.begin(), provider.searchTokens.end(),
                                         [&search](const std::string& token) {
                                             return containsIgnoringCase(token, search);
                                         });
        if (matches) {
            kept.push_back(provider);
        }
    }
    // The provider whose name is the search itself comes first: "first name" lists First Name
    // before Female First Name.
    std::stable_partition(kept.begin(), kept.end(), [&search](const AnyMockProvider& provider) {
        return QString::fromStdString(provider.displayName).compare(search, Qt::CaseInsensitive) ==
               0;
    });
    return kept;
}

// Splits the name at white space into lowercase words. A start of -1 means the scan is between
// words, so a run of spaces makes no empty token. "Order Ids" gives "order" at i = 5 and "ids" at
// i = 9.
std::vector<std::string> CustomProviderBuilderViewModel::searchTokens(const QString& name) {
    std::vector<std::string> tokens;
    const QString text = trimmedText(name);
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // The loop runs one step past the end to close the last word. The size test has to come
        // first, because at(i) must not be called there.
        const bool space = i == text.size() || text.at(i).isSpace();
        if (space && start >= 0) {
            tokens.push_back(lowercased(toStd(text.mid(start, i - start))));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return tokens;
}

QString
CustomProviderBuilderViewModel::segmentLabel(const CompositeSegment& segment,
                                             const std::vector<AnyMockProvider>& providers) {
    if (segment.kind == CompositeSegment::Kind::literal) {
        // An invisible zero-width space (U+200B) follows the opening quote, so the label is not
        // equal to the plain quoted text.
        return QStringLiteral("\"\u200B") + fromStd(segment.text) + QLatin1Char('"');
    }
    const AnyMockProvider* provider = findProvider(providers, segment.providerID);
    return QLatin1Char('{') +
           (provider ? fromStd(provider->displayName) : QStringLiteral("Missing")) +
           QLatin1Char('}');
}

// Joins the segments in order with nothing between them. A reference to an absent provider leaves
// a visible mark and the rest is still rendered: the literal "ID-" before such a reference gives
// "ID-[Missing provider]".
QString CustomProviderBuilderViewModel::previewText(const std::vector<CompositeSegment>& segments,
                                                    const std::vector<AnyMockProvider>& providers,
                                                    const GenerationContext& context) {
    QString text;
    for (const auto& segment : segments) {
        if (segment.kind == CompositeSegment::Kind::literal) {
            text += fromStd(segment.text);
        } else if (const AnyMockProvider* provider = findProvider(providers, segment.providerID)) {
            text += fromStd(provider->generate(context));
        } else {
            text += QStringLiteral("[Missing provider]");
        }
    }
    return text;
}

// The emptiness test does not trim, so a single space is accepted as a separator between two
// tokens. The draft is cleared once it has been added.
void CustomProviderBuilderViewModel::addLiteral() {
    if (literal_.isEmpty()) {
        return;
    }
    auto segments = segments_;
    segments.push_back(CompositeSegment::literal(toStd(literal_)));
    setSegments(std::move(segments));
    setLiteral(QString());
}

// The selection stays after adding, so the same provider can be added several times in a row.
void CustomProviderBuilderViewModel::addProviderToken() {
    if (!selectedProviderID_) {
        return;
    }
    auto segments = segments_;
    segments.push_back(CompositeSegment::providerReference(*selectedProviderID_));
    setSegments(std::move(segments));
}

void CustomProviderBuilderViewModel::removeSegment(int index) {
    if (index < 0 || index >= int(segments_.size())) {
        return;
    }
    auto segments = segments_;
    segments.erase(segments.begin() + index);
    setSegments(std::move(segments));
}

void CustomProviderBuilderViewModel::clearSegments() {
    setSegments({});
}

// The generation context is made anew from the settings each time, so a changed locale shows in
// the next preview.
void CustomProviderBuilderViewModel::refreshPreview() {
    preview_ = previewText(segments_, registry_.providers(), defaultGenerationContext(settings_));
    emit previewChanged();
}

std::optional<QString>
CustomProviderBuilderViewModel::rejection(const CustomMockFile& file,
                                          const CustomMockDefinition& definition) const {
    // The registry's next load decides whether the definition becomes a provider: run the same
    // decoding over the file as it would be written, beside the built-ins.
    std::vector<AnyMockProvider> builtIns;
    // Only locked providers are passed on. The custom ones already come from the candidate file
    // and would otherwise take part twice.
    std::copy_if(registry_.providers().begin(), registry_.providers().end(),
                 std::back_inserter(builtIns),
                 [](const AnyMockProvider& provider) { return provider.isLocked; });
    CustomMockFile candidate = file;
    candidate.mocks.push_back(definition);
    auto decoded =
        decodeCustomProviders(prettyPrintedJSON(encodeCustomMockFile(candidate)), builtIns);
    if (!decoded) {
        return fromStd(decoded.error().description());
    }
    // Judged by the id and not by whether there are messages, so a complaint about an older entry
    // in the file does not block the new one.
    const bool accepted =
        std::any_of(decoded->providers.begin(), decoded->providers.end(),
                    [&definition](const AnyMockProvider& p) { return p.id == definition.id; });
    if (accepted) {
        return std::nullopt;
    }
    // The new definition is the last one, so its message is the last; it reads "Name: why".
    QString message = decoded->messages.empty() ? QString() : fromStd(decoded->messages.back());
    const QString prefix = fromStd(definition.displayName) + QStringLiteral(": ");
    if (message.startsWith(prefix)) {
        message.remove(0, prefix.size());
    }
    return message;
}

void CustomProviderBuilderViewModel::save() {
    const QString trimmedName = trimmedText(name_);
    if (trimmedName.isEmpty()) {
        setStatus(QStringLiteral("Provider name is required."));
        return;
    }
    if (kind_ == Kind::composite && segments_.empty()) {
        setStatus(QStringLiteral("At least one composite segment is required."));
        return;
    }
    const std::vector<std::string> values = parsedValues();
    if (kind_ == Kind::staticList && values.empty()) {
        setStatus(QStringLiteral("At least one value is required."));
        return;
    }
    CustomMockDefinition definition;
    definition.id = randomUUID(GenerationContext{}, "custom provider id");
    definition.displayName = toStd(trimmedName);
    definition.category = category_;
    definition.generatorType =
        kind_ == Kind::composite ? CustomGeneratorType::composite : CustomGeneratorType::staticList;
    definition.searchTokens = searchTokens(trimmedName);
    definition.values = values;
    if (kind_ == Kind::composite) {
        definition.segments = segments_;
    }
    // Checked against the file as it is under the store's lock, so a provider another Pelto
    // added meanwhile is kept and counted.
    const auto updated =
        store_.update([&](CustomMockFile file) -> Expected<CustomMockFile, CustomMockStoreError> {
            // Saved and then dropped by the next load, the provider would vanish without a word.
            if (auto reason = rejection(file, definition)) {
                return unexpected(CustomMockStoreError{toStd(*reason)});
            }
            file.version = file.version < 3 ? 2 : file.version;
            file.mocks.push_back(definition);
            return file;
        });
    if (!updated) {
        setStatus(fromStd(updated.error().description()));
        return;
    }

    setName(QString());
    setValues(QString());
    setLiteral(QString());
    setProviderSearch(QString());
    setCategoryValue(MockCategory::custom);
    setSegments({});
    setSelectedProviderID(QString());
    setStatus(QStringLiteral("Added ") + trimmedName + QLatin1Char('.'));
    if (onSaved) {
        onSaved();
    }
}

// Signals even when the text is the same, so a repeated failed save is announced again.
void CustomProviderBuilderViewModel::setStatus(std::optional<QString> status) {
    status_ = std::move(status);
    emit statusChanged();
}

// segments_ is replaced first because the steps below read it. Receivers of segmentsChanged() run
// before the stored save state and the preview text have caught up.
void CustomProviderBuilderViewModel::setSegments(std::vector<CompositeSegment> segments) {
    segments_ = std::move(segments);
    emit segmentsChanged();
    updateCanSave();
    refreshPreview();
}

// canSave_ holds the last answer announced, so the signal goes out only when the answer flips:
// with values present, the first letter of a name sends it and the second does not.
void CustomProviderBuilderViewModel::updateCanSave() {
    const bool can = canSave();
    if (can != canSave_) {
        canSave_ = can;
        emit canSaveChanged();
    }
}

} // namespace pelto
