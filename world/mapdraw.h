#pragma once

// The stage in two tile passes around the objects: solid and background
// tiles first, then liquids and foreground decoration over everything.
void drawMapBackground();
void drawMapForeground();

// The full-screen map of the stage around a tile, until the player
// closes it.
void showAutomap(int tileX, int tileY);

// The first column and row the automap shows when centred on a tile.
void getAutomapWindow(int tileX, int tileY, int& left, int& top);
