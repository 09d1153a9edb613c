#pragma once

#include <QString>

// The tabs a product may list in its settings window.
enum class QRVSettingsSection { general, updates, support, about, diagnostics };

struct QRVSettingsSectionInfo {
    // Also the tab's identity.
    QString rawValue;
    QString label;
    QString symbol;
};

// The tab's raw value, label and symbol; general's label and symbol come from the product.
QRVSettingsSectionInfo qrvSettingsSectionInfo(QRVSettingsSection section,
                                              const QString& generalLabel = {},
                                              const QString& generalSymbol = {});
