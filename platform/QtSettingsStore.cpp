/*
 * Keeps text settings in an INI file, with a mutex held around each access to the shared QSettings
 * object. A change is written out at once and announced only after the lock is released, so a
 * listener can read the store from its callback without blocking on that lock.
 */
#include "QtSettingsStore.h"

#include <QStandardPaths>

namespace pelto {

namespace {

QString qtKey(std::string_view key) {
    // The length is passed explicitly because a string_view need not end in a null character.
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

} // namespace

QString QtSettingsStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Pelto/Pelto.ini");
}

QtSettingsStore::QtSettingsStore()
    : QtSettingsStore(defaultPath()) {}

QtSettingsStore::QtSettingsStore(const QString& iniPath)
    : settings_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

std::optional<std::string> QtSettingsStore::string(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const QVariant value = settings_->value(qtKey(key));
    // An absent key gives nothing, whereas a key stored with empty text gives an empty string.
    if (!value.isValid()) {
        return std::nullopt;
    }
    // A list written by hand ("a, b") comes back as a QStringList; the store's values are texts.
    if (value.metaType().id() == QMetaType::QStringList) {
        // The pieces are joined by a bare comma, so "a, b" in the file is returned as "a,b".
        return value.toStringList().join(QLatin1Char(',')).toStdString();
    }
    return value.toString().toStdString();
}

void QtSettingsStore::setString(std::string_view key, std::string_view value) {
    {
        std::lock_guard lock(mutex_);
        settings_->setValue(qtKey(key), QString::fromUtf8(value.data(), qsizetype(value.size())));
        // Writes the file now instead of at some later event loop turn, and takes in changes other
        // programs made to it.
        settings_->sync();
    }
    notifyChanged(key);
}

void QtSettingsStore::remove(std::string_view key) {
    {
        std::lock_guard lock(mutex_);
        settings_->remove(qtKey(key));
        settings_->sync();
    }
    notifyChanged(key);
}

} // namespace pelto
