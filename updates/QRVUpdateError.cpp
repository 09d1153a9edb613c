/*
 * Turns an update error into the sentence shown to the user. Kinds that carry a message append it
 * after a fixed prefix; for the others the message is ignored.
 */
#include "QRVUpdateError.h"

namespace pelto {

std::string QRVUpdateError::description() const {
    switch (kind) {
    case Kind::updateCheckFailed:
        return "Update check failed: " + message;
    case Kind::updateDownloadFailed:
        return "Update download failed: " + message;
    case Kind::updateInstallFailed:
        return "Update installation failed: " + message;
    case Kind::unknown:
        return "Update failed: " + message;
    case Kind::invalidProductSlug:
        return "The update product slug is invalid.";
    case Kind::invalidProductDisplayName:
        return "The update product display name is invalid.";
    case Kind::invalidAppcastURL:
        return "The update feed URL is invalid.";
    case Kind::updaterUnavailable:
        return "The update system is unavailable.";
    case Kind::cancelled:
        return "The update was cancelled.";
    }
    // Reached only when kind holds a value outside the enumeration; it keeps the function
    // returning a string.
    return "Update failed: " + message;
}

} // namespace pelto
