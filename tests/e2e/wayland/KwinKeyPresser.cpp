// Presses keys through KWin's fake input, as a keyboard would: each given Linux key code down in
// order, then up in reverse order. KWin offers the interface only to programs whose installed
// .desktop file asks for it (X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input).
#include "fake-input-client-protocol.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <wayland-client.h>

namespace {

org_kde_kwin_fake_input* fakeInput = nullptr;

void onGlobal(void*, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
        fakeInput = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
    }
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener{onGlobal, onGlobalRemove};

} // namespace

int main(int argc, char** argv) {
    std::vector<uint32_t> keys;
    for (int i = 1; i < argc; ++i) {
        keys.push_back(uint32_t(std::strtoul(argv[i], nullptr, 10)));
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (!fakeInput) {
        std::fprintf(stderr, "the compositor offers no org_kde_kwin_fake_input version 4\n");
        return 2;
    }
    org_kde_kwin_fake_input_authenticate(fakeInput, "pelto-e2e", "end-to-end test key presses");
    for (const uint32_t key : keys) {
        org_kde_kwin_fake_input_keyboard_key(fakeInput, key, 1);
    }
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        org_kde_kwin_fake_input_keyboard_key(fakeInput, *key, 0);
    }
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
