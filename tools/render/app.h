#pragma once
// tessarel-render as a whole: the command line in, files and an exit
// status out. Every failure is one line on standard error.
#include <string>
#include <vector>

namespace tessarel::render {

// Exit status: 0 done, 1 failed, 2 bad command line.
// `invokedAs` is argv[0], for finding the plug-in without /proc.
int runApp(const std::vector<std::string>& args, const std::string& invokedAs = "");

// The Tessarel.so that belongs to the running executable: beside it, or
// where the release archive and the installed package put it. The
// executable is found through `selfLink`, or without it (no /proc) through
// the name it was started by, `invokedAs` (argv[0]), and PATH.
std::string defaultPluginPath(const std::string& invokedAs, const std::string& selfLink = "/proc/self/exe");

} // namespace tessarel::render
