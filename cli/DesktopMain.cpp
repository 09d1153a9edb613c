#include "app/PeltoApp.h"

// The desktop app, started by `pelto` (see main.cpp) with the user's arguments.
int main(int argc, char** argv) {
    return pelto::runPeltoApp(argc, argv);
}
