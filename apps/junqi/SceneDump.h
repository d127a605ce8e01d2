#pragma once
// Text views of the running game for tests and debugging.
#include <string>

// One line per object of the loaded scenes, indented by depth: name,
// "[inactive]", component types, and a label's text in quotes.
std::string DumpSceneTree();
// The battle board: 12 lines of 5 cells; empty when no board is loaded.
std::string DumpBoard();
