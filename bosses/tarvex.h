#pragma once
// Tarvex at BioMech HQ: the BioMech commander and the copies he splits off.

// Creates Tarvex awake in slot 0, shows his bar, and parks nine copies in
// slots 1-9.
void setUpTarvex();

// Their states, for whoever needs to know what they are doing.
void tarvexThink();
void tarvexVolley();
void tarvexBurst();
void tarvexDash();
void tarvexMove();
void tarvexFade();
void tarvexReappear();
void tarvexSpawnCopy();
void tarvexSplit();
void tarvexReact();
void tarvexDie();
void tarvexCopyDie();
// Shared with the final battle, where Tarvex fights again: a flying
// Tarvex lands now and then, a standing one takes off.
struct Boss;
void tarvexToggleFlight(Boss* boss);
// His dash at the hero and his drift or hop, ending in `next`: the final
// battle's Tarvex, his copies and the black droids move the same way.
void tarvexDashThen(void (*next)());
void tarvexMoveThen(void (*next)());
// Puts a boss on the floor line of an open tile, centred on it; false,
// and nothing moved, where his box would overlap solid ground there.
bool tarvexStandOnTile(Boss* boss, int column, int row);
// Two random pick-ups burst out at a point; the final battle drops them too.
void dropTwoRandomItems(float x, float y);
