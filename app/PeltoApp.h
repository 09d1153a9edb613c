#pragma once

namespace pelto {

// The desktop app: tray icon, global shortcuts, and the channel through which `pelto palette`
// and `pelto open …` reach it. Returns the process exit status. When another Pelto already runs
// in this session, asks that one to show itself and returns at once.
// `pelto doctor`: the same start as the app's, up to the report of what this session offers,
// which it prints instead of running.
int runPeltoApp(int argc, char** argv);

} // namespace pelto
