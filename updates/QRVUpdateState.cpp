/*
 * Maps each state kind to a fixed text, once in a longer form that can carry the version or the
 * error, and once as a short caption. Neither method changes the state.
 */
#include "QRVUpdateState.h"

namespace pelto {

std::string QRVUpdateState::settingsText() const {
    switch (kind) {
    case Kind::idle:
        return "Idle";
    case Kind::checking:
        return "Checking\u2026";
    case Kind::updateAvailable:
        // With version "2.1" this gives "Update available (2.1)".
        return version ? "Update available (" + *version + ")" : "Update available";
    case Kind::downloading:
        return "Downloading\u2026";
    case Kind::readyToInstall:
        return "Ready to install";
    case Kind::installing:
        return "Installing\u2026";
    case Kind::noUpdateAvailable:
        return "Up to date";
    case Kind::failed:
        return error.description();
    }
    // Reached only if kind holds a value outside the enum. Having no default label lets compilers
    // warn when a new kind is not handled.
    return "Idle";
}

std::string QRVUpdateState::badgeText() const {
    switch (kind) {
    case Kind::idle:
        return "Updates";
    case Kind::checking:
        return "Checking\u2026";
    case Kind::updateAvailable:
        return "Update available";
    case Kind::downloading:
        return "Downloading\u2026";
    case Kind::readyToInstall:
        return "Ready to install";
    case Kind::installing:
        return "Installing\u2026";
    case Kind::noUpdateAvailable:
        return "Up to date";
    case Kind::failed:
        return "Update failed";
    }
    return "Updates";
}

} // namespace pelto
