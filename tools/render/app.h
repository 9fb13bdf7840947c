#pragma once
// tessarel-render as a whole: the command line in, files and an exit
// status out. Every failure is one line on standard error.
#include <string>
#include <vector>

namespace tessarel::render {

// Exit status: 0 done, 1 failed, 2 bad command line.
int runApp(const std::vector<std::string>& args);

// The Tessarel.so that belongs to the running executable: beside it, or
// where the release archive and the installed package put it.
std::string defaultPluginPath();

} // namespace tessarel::render
