#include "app/InstanceChannel.h"
#ifdef PELTO_HAVE_DESKTOP_APP
#include "app/PeltoApp.h"
#endif

#include <cstdio>
#include <string_view>
#include <vector>

// The one user-facing binary. Without arguments it is the desktop app; `pelto palette` and
// `pelto open …` are requests to the running app. Everything is dispatched before any GUI object
// exists, so requests (and headless commands) never need Qt's GUI or a display.
int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (arguments.empty()) {
#ifdef PELTO_HAVE_DESKTOP_APP
        return pelto::runPeltoApp(argc, argv);
#else
        std::fprintf(stderr, "pelto: this build has no desktop app\n");
        return 69;
#endif
    }
    const auto command = pelto::instanceCommandFromArguments(arguments);
    if (!command) {
        std::fprintf(stderr, "%s\n", command.error().c_str());
        return 64;
    }
    return pelto::deliverToInstance(*command);
}
