#pragma once

// The hero's frame: controls to walking, jumping, swimming, the jetpack
// and firing; falling out of the stage, drowning and dying.

// One mission frame of the hero, after the world has moved.
void doPlayer();
// Puts the hero back at the respawn point with full oxygen and fuel.
void respawnPlayer();
// The burst of the hero's death.
void playerBurst();
// The hero as a freshly built entity, before a mission sets him up.
void resetPlayer();
// The hero's sprites on foot or with the jetpack on.
void setPlayerFootSprites();
void setPlayerJetpackSprites();
