// The campaign's hub list: which stage opens which, and so what gear a
// player owns when he first plays a stage.
#include "stagec.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace stagec {

namespace {

// Finishing these stages hands out the gear (their objectives' rewards).
const char* const LUNG_STAGE = "BioMech Communications";
const char* const JETPACK_STAGE = "BioMech Assimilator";
const char* const STAGES_PREFIX = "Stages ";
const char* const NO_REQUIREMENT = "@none@";
const int MAX_CHAIN = 64;  // a longer chain of requirements is a loop

// Gear handed out by finishing a stage; the jetpack stage is played with
// the lung already owned, so it passes both on.
Gear award(const std::string& stage) {
    Gear g;
    g.aquaLung = stage == LUNG_STAGE || stage == JETPACK_STAGE;
    g.jetpack = stage == JETPACK_STAGE;
    return g;
}

void add(Gear& to, const Gear& more) {
    to.aquaLung = to.aquaLung || more.aquaLung;
    to.jetpack = to.jetpack || more.jetpack;
}

int stagesNeeded(const std::string& requirement) {
    return requirement.compare(0, 7, STAGES_PREFIX) == 0 ? atoi(requirement.c_str() + 7) : -1;
}

}  // namespace

const HubStage* Hub::find(const std::string& name) const {
    for (const HubStage& s : stages) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

// A stage opened by another has what that one's player had plus what it
// hands out. One opened by a count of finished stages is a boss stage (a
// Normal player has then finished the boss stages that open at fewer) or
// an optional one played with nothing.
Gear Hub::gearFor(const std::string& name, int depth) const {
    Gear g;
    const HubStage* s = find(name);
    if (s == nullptr || depth > MAX_CHAIN || s->requirement == NO_REQUIREMENT) {
        return g;
    }
    int count = stagesNeeded(s->requirement);
    if (count < 0) {
        g = gearFor(s->requirement, depth + 1);
        add(g, award(s->requirement));
        return g;
    }
    if (name.find("BioMech") == std::string::npos) {
        return g;
    }
    for (const HubStage& other : stages) {
        int earlier = stagesNeeded(other.requirement);
        if (earlier >= 0 && earlier < count && other.name.find("BioMech") != std::string::npos) {
            add(g, award(other.name));
        }
    }
    return g;
}

// Lines of "name" "file" x y "requirement", up to the "@EOF@" one.
bool loadHub(const std::string& path, Hub& hub) {
    std::ifstream in(path);
    if (!in) {
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        char name[64], file[64], requirement[64];
        int x = 0, y = 0;
        if (sscanf(line.c_str(), " \"%63[^\"]\" \"%63[^\"]\" %d %d \"%63[^\"]\"", name, file, &x, &y,
                   requirement) != 5) {
            continue;
        }
        if (std::string(name) == "@EOF@") {
            break;
        }
        hub.stages.push_back(HubStage{name, requirement});
    }
    hub.loaded = true;
    return true;
}

}  // namespace stagec
