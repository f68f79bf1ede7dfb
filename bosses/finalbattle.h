#pragma once
// The final battle against Tarvex: three phases across two arenas.

// Creates Tarvex awake in slot 0 and loads his sounds.
void setUpFinalBattle();
// Revives one black droid now and then while the orbs wear Tarvex down.
void finalBattleHook();

// His states and his helpers', for whoever needs to know what they do.
void finalThink();
void finalVolley();
void finalDash();
void finalMove();
void finalReappear();
void finalPhaseOneReact();
void finalSplit();
void finalMiniReact();
void finalMiniDie();
void finalRegroup();
void finalDropCrystal();
void finalPhaseTwoReact();
void finalPainJump();
void finalRetreat();
void finalWaitForCrystal();
void finalOrbPhase();
void finalOrbSeek();
void finalHurtJump();
void finalShieldCheck();
void finalPhaseThreeReact();
void finalBlackDroidThink();
void finalBlackDroidFire();
void finalBlackDroidDash();
void finalBlackDroidMove();
void finalBlackDroidDie();
void finalDie();
