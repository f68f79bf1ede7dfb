#pragma once

// The program's entry: command line, start-up, the state loop and the
// shut-down handler that runs at every exit.

// Reads the options left to right. Returns the first state, or -1 after
// an option that ends the program (the exit status is left in *status).
int parseCommandLine(int argc, char** argv, int* status);
void printVersion();
void startSystem();
void shutdownSystem();
int runGame(int argc, char** argv);
// A replay runs with the options it assumes fixed (blood on); the
// player's own values come back before the settings are written.
void useReplayOptions();
void givePlayerOptionsBack();
