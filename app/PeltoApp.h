#pragma once

namespace pelto {

// The desktop app: tray icon, global shortcuts, and the channel through which `pelto palette`
// and `pelto open …` reach it. Returns the process exit status. When another Pelto already runs
// in this session, asks that one to show itself and returns at once.
int runPeltoApp(int argc, char** argv);

} // namespace pelto
