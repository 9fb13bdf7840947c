#pragma once
// The folder and name parts of a path, as the renderer's messages and its
// temporary files need them.
#include <string>

namespace tessarel::render {

// "a/b/c.wav" -> "a/b"; "c.wav" -> "."; "/c.wav" -> "/".
std::string folderOf(const std::string& path);
// "a/b/c.wav" -> "a/b/"; "c.wav" -> "" (what a name in that folder starts with).
std::string folderPrefixOf(const std::string& path);
// "a/b/c.wav" -> "c.wav".
std::string baseNameOf(const std::string& path);

} // namespace tessarel::render
