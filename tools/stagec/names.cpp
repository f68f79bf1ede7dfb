// The name lists a stage is checked against: defines, sprites, enemies.
#include "stagec.h"

#include <fstream>
#include <sstream>

namespace stagec {

namespace {

// Reads every line, dropping one trailing carriage return so lines from CRLF files compare equal
// to plain ones; returns false only when the file cannot be opened.
bool readLines(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path);
    if (!in) {
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return true;
}

// The first quoted text of a line, or "" when there is none.
std::string firstQuoted(const std::string& line) {
    size_t open = line.find('"');
    // With no opening quote, close stays npos and "" is returned; for a "Bat" b, open is 2 and
    // close is 6, giving substr(3, 3) = Bat.
    size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos) {
        return "";
    }
    return line.substr(open + 1, close - open - 1);
}

}  // namespace

bool loadDefineFile(const std::string& path, Names& names) {
    std::vector<std::string> lines;
    if (!readLines(path, lines)) {
        return false;
    }
    // The game never reads the first line, nor any line holding "/*".
    for (size_t i = 1; i < lines.size(); i++) {
        if (lines[i].find("/*") != std::string::npos) {
            continue;
        }
        std::istringstream words(lines[i]);
        std::string keyword, name, value;
        // Lines with fewer than two words are skipped; the first word is read but never checked.
        if (!(words >> keyword >> name)) {
            continue;
        }
        std::getline(words >> std::ws, value);
        // The value is the rest of the line after leading spaces; the first definition of a name
        // wins, and empty values are not stored.
        if (!value.empty() && names.defines.count(name) == 0) {
            names.defines[name] = value;
        }
    }
    return true;
}

bool loadSpriteList(const std::string& path, Names& names) {
    std::vector<std::string> lines;
    if (!readLines(path, lines)) {
        return false;
    }
    for (const std::string& line : lines) {
        if (line == "@EOF@") {
            break;
        }
        std::istringstream words(line);
        std::string name;
        // Only the first word of a line is kept as the sprite name.
        if (words >> name) {
            names.sprites.insert(name);
        }
    }
    // Set once the file opens, even if it held no names.
    names.haveSprites = true;
    return true;
}

bool loadEnemyList(const std::string& path, Names& names) {
    std::vector<std::string> lines;
    if (!readLines(path, lines)) {
        return false;
    }
    for (const std::string& line : lines) {
        if (line == "@EOF@") {
            break;
        }
        std::string name = firstQuoted(line);
        // Lines with no quotes or with empty quotes add nothing.
        if (!name.empty()) {
            names.enemies.insert(name);
        }
    }
    names.haveEnemies = true;
    return true;
}

}  // namespace stagec
