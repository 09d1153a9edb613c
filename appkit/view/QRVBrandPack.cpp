/*
 * Keeps brands in one process-wide table keyed by slug, created on first use; registering the same
 * slug again replaces the earlier brand, and lookups return copies.
 */
#include "QRVBrandPack.h"

#include <QHash>

namespace {

QHash<QString, QRVBrandPack>& brands() {
    static QHash<QString, QRVBrandPack> registeredBrands;
    return registeredBrands;
}

} // namespace

void QRVBrandPack::registerBrand(QRVBrandPack brand) {
    brands().insert(brand.slug, std::move(brand));
}

std::optional<QRVBrandPack> QRVBrandPack::registered(const QString& slug) {
    const auto found = brands().constFind(slug);
    if (found == brands().constEnd()) {
        return std::nullopt;
    }
    return *found;
}
