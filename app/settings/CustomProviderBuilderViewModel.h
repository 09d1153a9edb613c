#pragma once

#include "engine/AnyMockProvider.h"
#include "engine/CustomMockDefinition.h"
#include "engine/CustomMockStoring.h"
#include "engine/MockCategory.h"
#include "engine/RegistryManager.h"
#include "engine/SettingsStore.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace pelto {

// The form that builds a static-list or composite provider and appends it to the custom provider
// file. It never touches the registry: after a save it runs the action it was given (the data
// manager's reload). Every outcome of a save is the one status text. Main thread only.
class CustomProviderBuilderViewModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the data manager")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString values READ values WRITE setValues NOTIFY valuesChanged)
    // The category's raw value ("custom", "finance", …).
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(QStringList categoryNames READ categoryNames CONSTANT)
    Q_PROPERTY(int categoryIndex READ categoryIndex NOTIFY categoryChanged)
    // The kind as an index into kindNames ("Static List", "Composite").
    Q_PROPERTY(int kindIndex READ kindIndex WRITE setKindIndex NOTIFY kindChanged)
    Q_PROPERTY(bool isComposite READ isComposite NOTIFY kindChanged)
    Q_PROPERTY(QStringList kindNames READ kindNames CONSTANT)
    Q_PROPERTY(QString literal READ literal WRITE setLiteral NOTIFY literalChanged)
    Q_PROPERTY(QString providerSearch READ providerSearch WRITE setProviderSearch NOTIFY
                   providerSearchChanged)
    // Upper-case UUID text of the provider chosen in the picker; empty for none.
    Q_PROPERTY(QString selectedProviderID READ selectedProviderID WRITE setSelectedProviderID NOTIFY
                   selectedProviderIDChanged)
    // The picker's choices after "Select provider": maps of id and displayName.
    Q_PROPERTY(QVariantList pickerProviders READ pickerProviders NOTIFY pickerProvidersChanged)
    // The picker's entries as shown: "Select provider", then the choices' names.
    Q_PROPERTY(QStringList pickerNames READ pickerNames NOTIFY pickerProvidersChanged)
    // Index of selectedProviderID in the picker, counting "Select provider" as 0.
    Q_PROPERTY(int pickerIndex READ pickerIndex NOTIFY pickerProvidersChanged)
    // One map per segment: label (the chip text) and identity.
    Q_PROPERTY(QVariantList segments READ segmentRows NOTIFY segmentsChanged)
    Q_PROPERTY(QString preview READ preview NOTIFY previewChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)
    Q_PROPERTY(QString status READ statusText NOTIFY statusChanged)
    Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY statusChanged)
    // The status reports a saved provider (success colour) rather than a problem.
    Q_PROPERTY(bool statusIsSuccess READ statusIsSuccess NOTIFY statusChanged)

public:
    enum class Kind { staticList, composite };

    // `providers` are the registry's (for the picker, the chips, the preview and the check of
    // composite references); `settings` gives the generation locale of the preview.
    CustomProviderBuilderViewModel(CustomMockStoring& store, const RegistryManager& registry,
                                   const SettingsStore& settings, QObject* parent = nullptr);
    ~CustomProviderBuilderViewModel() override;

    // Runs after every successful save (the data manager reloads the registry).
    std::function<void()> onSaved;

    QString name() const { return name_; }
    void setName(const QString& name);
    QString values() const { return values_; }
    void setValues(const QString& values);
    QString category() const;
    MockCategory categoryValue() const { return category_; }
    void setCategory(const QString& raw);
    void setCategoryValue(MockCategory category);
    static QStringList categoryNames();
    int categoryIndex() const;
    Kind kind() const { return kind_; }
    void setKind(Kind kind);
    int kindIndex() const { return int(kind_); }
    void setKindIndex(int index);
    bool isComposite() const { return kind_ == Kind::composite; }
    static QStringList kindNames();
    QString literal() const { return literal_; }
    void setLiteral(const QString& literal);
    QString providerSearch() const { return providerSearch_; }
    void setProviderSearch(const QString& search);
    QString selectedProviderID() const;
    void setSelectedProviderID(const QString& id);
    const std::optional<Uuid>& selectedProvider() const { return selectedProviderID_; }
    QVariantList pickerProviders() const;
    QStringList pickerNames() const;
    int pickerIndex() const;
    const std::vector<CompositeSegment>& segments() const { return segments_; }
    QVariantList segmentRows() const;
    QString preview() const { return preview_; }
    bool canSave() const;
    const std::optional<QString>& status() const { return status_; }
    QString statusText() const { return status_.value_or(QString()); }
    bool hasStatus() const { return status_.has_value(); }
    bool statusIsSuccess() const;

    // The values the static list would hold: `values` split at commas and line breaks, each
    // piece trimmed, empty pieces dropped; order and duplicates kept.
    std::vector<std::string> parsedValues() const;
    static std::vector<std::string> parseValues(const QString& text);
    // The picker's choices: every provider whose name or one of whose search words contains
    // the trimmed search, ignoring case; all of them for an empty search.
    std::vector<AnyMockProvider>
    filteredProviders(const std::vector<AnyMockProvider>& providers) const;
    // The search words of a name: its trimmed words, lower-cased.
    static std::vector<std::string> searchTokens(const QString& name);
    // The chip text: "{Name}" ("{Missing}" for an unknown id), or a literal in double quotes
    // with a zero-width space after the opening one.
    static QString segmentLabel(const CompositeSegment& segment,
                                const std::vector<AnyMockProvider>& providers);
    // One sample of the composite: literals as they are, each reference one value of its
    // provider in the generation locale, "[Missing provider]" for an unknown id.
    static QString previewText(const std::vector<CompositeSegment>& segments,
                               const std::vector<AnyMockProvider>& providers,
                               const GenerationContext& context);

    // Appends the literal as a segment unless it is empty (a single space is a literal).
    Q_INVOKABLE void addLiteral();
    // Appends the selected provider as a segment; the selection stays for adding it again.
    Q_INVOKABLE void addProviderToken();
    Q_INVOKABLE void removeSegment(int index);
    Q_INVOKABLE void clearSegments();
    // A new sample for the preview.
    Q_INVOKABLE void refreshPreview();
    // The picker's entry at `index` (0: "Select provider", i.e. none) becomes the selection.
    Q_INVOKABLE void choosePickerEntry(int index);
    // Validates, appends the definition to the file, resets the form and runs onSaved. A
    // failure leaves the form as it was and only sets the status.
    Q_INVOKABLE void save();

signals:
    void nameChanged();
    void valuesChanged();
    void categoryChanged();
    void kindChanged();
    void literalChanged();
    void providerSearchChanged();
    void selectedProviderIDChanged();
    void pickerProvidersChanged();
    void segmentsChanged();
    void previewChanged();
    void canSaveChanged();
    void statusChanged();

private:
    void setStatus(std::optional<QString> status);
    void setSegments(std::vector<CompositeSegment> segments);
    void updateCanSave();
    // The reason the registry would drop `definition` once appended to `file`, if any.
    std::optional<QString> rejection(const CustomMockFile& file,
                                     const CustomMockDefinition& definition) const;

    CustomMockStoring& store_;
    const RegistryManager& registry_;
    const SettingsStore& settings_;
    int settingsObserver_ = 0;

    QString name_;
    QString values_;
    MockCategory category_ = MockCategory::custom;
    Kind kind_ = Kind::staticList;
    std::vector<CompositeSegment> segments_;
    QString literal_;
    QString providerSearch_;
    std::optional<Uuid> selectedProviderID_;
    std::optional<QString> status_;
    QString preview_;
    bool canSave_ = false;
};

} // namespace pelto
