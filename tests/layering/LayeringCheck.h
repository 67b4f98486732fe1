// tests/layering/LayeringCheck.h — finds includes and library links that go up the tree's
// dependency order, or round in a cycle.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// `folders` lists the source folders bottom up; a folder may include and link only folders
// before it. Reads every `#include "folder/..."` of the *.h and *.cpp files of each folder and
// the DEPENDS and GUI_DEPENDS of its kelvo_folder_library() call in folder/CMakeLists.txt.
// Returns one line per fault, naming the file and line; empty when the tree is layered.
std::vector<std::string> FindLayeringFaults(const std::filesystem::path& root, const std::vector<std::string>& folders);
