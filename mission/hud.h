#pragma once

// The heads-up display over the mission and the pause screen.

void drawHud();
// The small layout drawn straight onto the display of the zoomed view.
void drawCompactHud();
void drawPauseScreen();
