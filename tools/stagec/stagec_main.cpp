// quarrow-stagec: compiles one stage source into the stage file the game
// loads.
//
//   quarrow-stagec [-defines FILE] [-sprites FILE] [-enemies FILE] [-hub FILE]
//                  [-gear none|aqualung|jetpack|aqualung+jetpack] SOURCE [OUTPUT]
//
// Without OUTPUT the source is only checked. A sprite list or enemy
// definition file that does not exist yet only skips that check (with a
// warning); the define file is required. The reach check runs with the
// gear a player owns when the hub opens the stage (-hub), or with the gear
// given (-gear, for stages played after the hub).
#include "stagec.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

int usage() {
    fprintf(stderr,
            "usage: quarrow-stagec [-defines FILE] [-sprites FILE] [-enemies FILE] [-hub FILE]\n"
            "                      [-gear none|aqualung|jetpack|aqualung+jetpack] SOURCE [OUTPUT]\n");
    return 2;
}

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

// Written beside the target and renamed, so a failed run leaves no half file.
bool writeFile(const std::string& path, const std::string& text) {
    std::filesystem::path target(path);
    if (target.has_parent_path()) {
        std::filesystem::create_directories(target.parent_path());
    }
    std::string temp = path + ".tmp";
    std::ofstream out(temp, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        return false;
    }
    std::filesystem::rename(temp, path);
    return true;
}

struct Options {
    std::string defines, sprites, enemies, hub, gear, source, output;
};

// "none", or "aqualung" and "jetpack" joined by "+".
bool readGear(const std::string& text, stagec::Gear& gear) {
    if (text == "none") {
        return true;
    }
    size_t start = 0;
    while (start <= text.size()) {
        size_t plus = text.find('+', start);
        plus = plus == std::string::npos ? text.size() : plus;
        std::string word = text.substr(start, plus - start);
        if (word == "aqualung") {
            gear.aquaLung = true;
        } else if (word == "jetpack") {
            gear.jetpack = true;
        } else {
            return false;
        }
        start = plus + 1;
    }
    return true;
}

bool parseOptions(int argc, char** argv, Options& o) {
    std::vector<std::string> plain;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        bool valued = a == "-defines" || a == "-sprites" || a == "-enemies" || a == "-hub" || a == "-gear";
        if (valued && i + 1 >= argc) {
            return false;
        }
        if (a == "-defines") {
            o.defines = argv[++i];
        } else if (a == "-sprites") {
            o.sprites = argv[++i];
        } else if (a == "-enemies") {
            o.enemies = argv[++i];
        } else if (a == "-hub") {
            o.hub = argv[++i];
        } else if (a == "-gear") {
            o.gear = argv[++i];
        } else {
            plain.push_back(a);
        }
    }
    if (plain.empty() || plain.size() > 2) {
        return false;
    }
    o.source = plain[0];
    o.output = plain.size() == 2 ? plain[1] : "";
    return true;
}

bool loadNames(const Options& o, stagec::Names& names) {
    if (o.defines.empty() || !stagec::loadDefineFile(o.defines, names)) {
        fprintf(stderr, "quarrow-stagec: cannot read the define file '%s'\n", o.defines.c_str());
        return false;
    }
    if (!o.sprites.empty() && !stagec::loadSpriteList(o.sprites, names)) {
        fprintf(stderr, "quarrow-stagec: warning: no sprite list '%s' yet, sprite names are not checked\n",
                o.sprites.c_str());
    }
    if (!o.enemies.empty() && !stagec::loadEnemyList(o.enemies, names)) {
        fprintf(stderr, "quarrow-stagec: warning: no enemy definitions '%s', enemy names are not checked\n",
                o.enemies.c_str());
    }
    if (!o.hub.empty() && !stagec::loadHub(o.hub, names.hub)) {
        fprintf(stderr, "quarrow-stagec: cannot read the hub list '%s'\n", o.hub.c_str());
        return false;
    }
    if (!o.gear.empty() && !readGear(o.gear, names.gear)) {
        fprintf(stderr, "quarrow-stagec: unknown gear '%s' (none, aqualung, jetpack, aqualung+jetpack)\n",
                o.gear.c_str());
        return false;
    }
    names.gearGiven = !o.gear.empty();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, o)) {
        return usage();
    }
    stagec::Names names;
    std::string text;
    if (!loadNames(o, names)) {
        return 1;
    }
    if (!readFile(o.source, text)) {
        fprintf(stderr, "quarrow-stagec: cannot read '%s'\n", o.source.c_str());
        return 1;
    }
    stagec::Result result = stagec::compileStage(text, names);
    fputs(stagec::formatMessages(o.source, result).c_str(), stderr);
    if (!result.ok()) {
        return 1;
    }
    if (!o.output.empty() && !writeFile(o.output, result.output)) {
        fprintf(stderr, "quarrow-stagec: cannot write '%s'\n", o.output.c_str());
        return 1;
    }
    return 0;
}
