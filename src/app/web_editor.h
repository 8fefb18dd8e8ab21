// The page's maze editor, the game's side: the page (site/editor.js) writes the maze it holds
// as level text into kEditorLevelFile and asks for it to be joined, checked and drawn; Play hands
// the same file to the next run of the game (web_main.cpp).
#pragma once

// Where the page puts the level text the editor holds, or a file the player opens.
inline constexpr const char* kEditorLevelFile = "/editor/maze.gob";
