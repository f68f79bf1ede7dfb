/*
 * Defines the single Engine and Config instances shared by the whole program.
 */
#include "engine/globals.h"

Engine engine;
Config config;
