// The keyword lines of a stage source: skill words, the keyword grammar of
// the game's stage loader, marker positions, and the checks that refuse a
// stage the game would stumble over.
#include "reach.h"
#include "source.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace stagec {

namespace {

const size_t NAME_CHARS = 49;      // names of 50 bytes in the game's records
const size_t MESSAGE_CHARS = 99;   // messages of 100 bytes
const size_t FILE_CHARS = 59;      // archive entry names
const size_t ALPHATILES_SKILL_CHARS = 4;  // the game reads the numbers from column 15
// About 8 pixels a character in the message font: longer hints run past
// the 640-pixel message line.
const size_t MESSAGE_LINE_CHARS = 75;
// The letters that skill words are built from; finish wants a START line for each of them.
const char* ALL_SKILLS = "EMHX";

struct Token {
    std::string text;  // without quotes
    bool quoted = false;

    // Rebuilds the token for the output, putting quotes back only around tokens that had them.
    std::string written() const { return quoted ? "\"" + text + "\"" : text; }
};

// Argument codes: q quoted name, m quoted message, n name, w file name,
// i integer, p position (x y), d define, f ACTIVE/INACTIVE style define,
// l flag names joined by "+", s sprite, e quoted enemy definition; "*" is
// checked by its own function.
struct Rule {
    const char* keyword;
    const char* args;
};

// compileLine refuses any keyword not listed here. The args string holds one code per value, with
// 'p' covering two numbers. The '*' rows are TRAP, SPRITE, DEFENEMY and ALPHATILES, which
// checkLine sends to their own checks.
const Rule RULES[] = {
    {"STAGENAME", "q"},       {"PREVIOUSLY_VISITED", ""}, {"TIMELIMIT", "ii"},
    {"TRAIN", "nppiff"},      {"DOOR", "ndppf"},          {"SWITCH", "qnqmdpf"},
    {"ITEM", "iqps"},         {"OBSTACLE", "qps"},        {"OBJECTIVE", "mqif"},
    {"START", "p"},           {"ENEMY", "ep"},            {"MIA", "qpd"},
    {"REQUIREDMIAS", "i"},    {"LINEDEF", "mnqpiif"},     {"SPAWNPOINT", "npddiif"},
    {"SPAWNABLE_ENEMY", "e"}, {"TELEPORTER", "nppf"},     {"TRAP", "*"},
    {"SPRITE", "*"},          {"DEFENEMY", "*"},          {"TILESET", "w"},
    {"CLIPPING", "iiii"},     {"AMBIENCE", "w"},          {"WATERLEVEL", "i"},
    {"ALPHATILES", "*"},      {"BACKGROUND", "w"},        {"MUSIC", "w"},
};

// What the game writes into a stage's stored state: on a revisit these
// come from there instead of from the lines after PREVIOUSLY_VISITED.
const char* STORED[] = {"START", "ENEMY", "ITEM", "OBSTACLE", "SWITCH", "DOOR", "TRAIN", "TRAP",
                        "TELEPORTER", "LINEDEF", "SPAWNPOINT", "SPAWNABLE_ENEMY", "WATERLEVEL"};

bool isStored(const std::string& keyword) {
    for (const char* k : STORED) {
        if (keyword == k) {
            return true;
        }
    }
    return false;
}

// Keywords whose positions are where an entity stands: they may not lie
// inside a solid tile.
const char* STANDING[] = {"START", "ENEMY", "MIA", "ITEM", "OBSTACLE"};

// Returns a pointer into the static table, or null for a keyword that is not listed.
const Rule* findRule(const std::string& keyword) {
    for (const Rule& r : RULES) {
        if (keyword == r.keyword) {
            return &r;
        }
    }
    return nullptr;
}

// The trailing %c only matches when characters follow the number, so '12' gives 1 and passes while
// '12px' gives 2 and is refused.
bool toInt(const std::string& text, int& value) {
    char extra = 0;
    return sscanf(text.c_str(), "%d%c", &value, &extra) == 1;
}

// given is set only when a CLIPPING line supplied the limits; otherwise run writes a CLIPPING line
// of its own.
struct Clip {
    int left = 0, right = 0, up = 0, down = 0;
    bool given = false;
};

// Something the hero may have to get to: checked against the reach search
// when the stage needs it. `name` is what objectives and triggers call it.
struct Target {
    int number;
    std::string what;
    std::string name;
    // A w of 0 marks a point target tested with objectReached; a box is tested with boxReached.
    int x, y, w, h;
};

// Pixel sizes: an upright door is DOOR_THIN wide and DOOR_LONG tall, and a flat door the other way
// around.
const int SWITCH_W = 64;
const int SWITCH_H = 16;
const int DOOR_LONG = 64;
const int DOOR_THIN = 16;
const int LAST_UPRIGHT_DOOR = 5;   // kinds above lie flat
const int SWITCH_NORMAL = 0;
const int SWITCH_PLAYER = 5;
const int SWITCH_USED = 6;
// Indexed by a key door kind's position within its group of three; see noteMover.
const char* const KEY_NAMES[] = {"Gold Key", "Silver Key", "Bronze Key"};
// Lines that only speak, save or start a fight: they set off no link.
const char* const QUIET_LINES[] = {"Message", "CheckPoint", "ActivateBoss", "PlayerOut"};

// One keyword line being checked, after marker expansion.
struct Line {
    int number = 0;
    std::string skill;
    std::string keyword;
    std::vector<Token> args;
};

class Compiler {
public:
    Compiler(Source& source, const Names& names) : src(source), names(names) {}
    std::string run();

private:
    Source& src;
    const Names& names;
    Clip clip;
    std::set<std::string> stageSprites;
    std::set<std::string> stageEnemies;
    // Markers resolved by any line, so finish can warn about layout markers that nothing uses.
    std::set<char> usedMarkers;
    // The skill words of every START line run together; finish looks for each skill letter in it.
    std::string startSkills;
    // Compiled lines in source order; run joins them and adds the end marker.
    std::vector<std::string> out;
    bool warnedSprites = false;
    bool warnedEnemies = false;
    std::vector<Target> targets;  // items, MIAs, switches and lines
    std::set<std::string> objectiveTargets;  // what ACTIVE objectives name
    std::set<std::string> wantedItems;       // items that doors and switches take
    StageMovers movers;
    std::string stageName;
    std::string tileset;
    // -1 until the first START; later START lines do not move it, and checkReach does nothing
    // while it is -1.
    int startX = -1, startY = -1;
    bool hasVisitMark = false;   // the stage has a PREVIOUSLY_VISITED line
    bool pastVisitMark = false;  // and it came before this line

    bool tokenize(const SourceLine& line, std::vector<Token>& tokens);
    bool readSkill(int number, const std::string& skill);
    void findClipping();
    void defaultClipping();
    void compileLine(const SourceLine& line);
    bool expandMarkers(int number, const std::vector<Token>& in, std::vector<std::vector<Token>>& lines);
    bool markerCells(int number, char c, std::vector<Cell>*& cells);
    void checkLine(const Line& line);
    bool checkArgs(const Line& line, const char* codes, size_t first);
    bool checkArg(const Line& line, char code, size_t& i);
    bool checkText(const Line& line, const Token& t, bool quoted, size_t limit);
    void checkPosition(const Line& line, size_t i);
    bool checkDefine(const Line& line, const std::string& name);
    bool checkFlagExpression(const Line& line, const std::string& text);
    bool checkSprite(const Line& line, const std::string& name);
    bool checkEnemy(const Line& line, const std::string& name);
    void checkTrap(const Line& line);
    void checkSpriteLine(const Line& line);
    void checkDefEnemy(const Line& line);
    void checkAlphaTiles(const Line& line);
    void checkVisitOrder(const Line& line);
    void noteTarget(const Line& line);
    void noteMover(const Line& line);
    int defineValue(const Token& t) const;
    bool needed(const Target& t) const;
    void checkReach();
    void finish();
    void err(int number, const std::string& text) { src.error(number, text); }
};

// Splits on spaces and tabs. A quote opens quoted text only at the start of a token and the text
// ends at the next quote, with no escape; inside a plain word a quote is an ordinary character.
bool Compiler::tokenize(const SourceLine& line, std::vector<Token>& tokens) {
    const std::string& s = line.text;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == ' ' || s[i] == '\t') {
            i++;
            continue;
        }
        Token t;
        if (s[i] == '"') {
            size_t close = s.find('"', i + 1);
            if (close == std::string::npos) {
                err(line.number, "unterminated quoted text");
                return false;
            }
            t.text = s.substr(i + 1, close - i - 1);
            t.quoted = true;
            // Reading resumes just after the closing quote, so text stuck to it, as in "a"b,
            // becomes a separate token.
            i = close + 1;
        } else {
            size_t end = s.find_first_of(" \t", i);
            end = end == std::string::npos ? s.size() : end;
            t.text = s.substr(i, end - i);
            i = end;
        }
        tokens.push_back(t);
    }
    return true;
}

bool Compiler::readSkill(int number, const std::string& skill) {
    // An empty word fails, and every character must be E, M, H or X; repeats such as 'EE' pass.
    bool ok = !skill.empty();
    for (char c : skill) {
        ok = ok && strchr(ALL_SKILLS, c) != nullptr;
    }
    if (!ok) {
        err(number, "unknown skill word '" + skill + "' (letters E, M, H, X)");
    }
    return ok;
}

// The first CLIPPING line decides the limits that objects are checked against.
void Compiler::findClipping() {
    for (const SourceLine& line : src.keywordLines) {
        int l, r, u, d;
        char skill[16], keyword[16];
        // Reads the raw text with sscanf before any tokenizing, so a CLIPPING line counts only
        // when all four numbers parse.
        if (sscanf(line.text.c_str(), "%15s %15s %d %d %d %d", skill, keyword, &l, &r, &u, &d) == 6 &&
            strcmp(keyword, "CLIPPING") == 0) {
            clip = Clip{l, r, u, d, true};
            // Only right and down are compared with the camera's maxima; the error is reported but
            // the limits are still used.
            if (r > CAMERA_MAX_X_PX || d > CAMERA_MAX_Y_PX) {
                err(line.number, "CLIPPING reaches past the camera's limits (right " +
                                     std::to_string(CAMERA_MAX_X_PX) + ", down " +
                                     std::to_string(CAMERA_MAX_Y_PX) + ")");
            }
            return;
        }
    }
    defaultClipping();
}

// Without a CLIPPING line the camera is kept on the drawn layout.
void Compiler::defaultClipping() {
    const TileGrid& g = src.grid;
    clip.left = g.left * TILE_PX;
    clip.up = g.top * TILE_PX;
    // (left + width) * TILE_PX - VIEW_W_PX is the camera x that puts the view's right edge on the
    // layout's right edge; a layout narrower than the view keeps right at left.
    clip.right = std::max(clip.left, (g.left + g.width) * TILE_PX - VIEW_W_PX);
    clip.down = std::max(clip.up, (g.top + g.height) * TILE_PX - VIEW_H_PX);
    clip.right = std::min(clip.right, CAMERA_MAX_X_PX);
    clip.down = std::min(clip.down, CAMERA_MAX_Y_PX);
}

bool Compiler::markerCells(int number, char c, std::vector<Cell>*& cells) {
    auto it = src.markers.find(c);
    if (it == src.markers.end()) {
        err(number, std::string("marker '") + c + "' is not in the layout");
        return false;
    }
    // Recorded as the marker is resolved, so finish can report markers that no line uses.
    usedMarkers.insert(c);
    cells = &it->second;
    return true;
}

// A marker in a line: "@c" and "@c:dx,dy" become "x y" of the marker's
// cell (once per occurrence: a line naming a repeated marker is written once
// for each); "[c]" becomes "x y width height" of the box around its cells.
struct MarkerRef {
    char c = 0;
    bool box = false;
    int dx = 0;
    int dy = 0;
};

// 0: not a marker, 1: a marker, -1: a malformed one.
int readMarker(const Token& t, MarkerRef& ref) {
    // Quoted text is never a marker, so messages may contain '@' or brackets freely.
    if (t.quoted || t.text.size() < 2) {
        return 0;
    }
    ref.c = t.text[1];
    // A box must be exactly three characters, '[c]'; a point is '@c' or '@c:' followed by offsets.
    ref.box = t.text.size() == 3 && t.text[0] == '[' && t.text[2] == ']';
    bool point = t.text[0] == '@' && (t.text.size() == 2 || t.text[2] == ':');
    if (!point && !ref.box) {
        return 0;
    }
    // The offsets must be two integers joined by a comma, as in '@k:8,-4'; '@k:8' is malformed,
    // while '@kx' is no marker at all and passes through unchanged.
    if (point && t.text.size() > 2 && sscanf(t.text.c_str() + 3, "%d,%d", &ref.dx, &ref.dy) != 2) {
        return -1;
    }
    return 1;
}

// The tokens of one marker: cell `index`, or the box around all cells.
void appendMarker(const MarkerRef& ref, const std::vector<Cell>& cells, size_t index, std::vector<Token>& line) {
    // A point uses only cell index, while a box uses every cell; the starting values lie beyond
    // any cell, so the first cell chosen sets all four.
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    for (size_t j = 0; j < cells.size(); j++) {
        if (ref.box || j == index) {
            minX = std::min(minX, cells[j].x);
            minY = std::min(minY, cells[j].y);
            maxX = std::max(maxX, cells[j].x);
            maxY = std::max(maxY, cells[j].y);
        }
    }
    // Cells become pixels of their top-left corner plus the offset: cell (3, 5) with '@k:8,-4'
    // gives x = 3 * TILE_PX + 8 and y = 5 * TILE_PX - 4.
    line.push_back(Token{std::to_string(minX * TILE_PX + ref.dx), false});
    line.push_back(Token{std::to_string(minY * TILE_PX + ref.dy), false});
    if (ref.box) {
        // A box spanning cells 2 to 4 across is 3 tiles wide, whatever the cells between them
        // hold.
        line.push_back(Token{std::to_string((maxX - minX + 1) * TILE_PX), false});
        line.push_back(Token{std::to_string((maxY - minY + 1) * TILE_PX), false});
    }
}

bool Compiler::expandMarkers(int number, const std::vector<Token>& in, std::vector<std::vector<Token>>& lines) {
    // Kept per token; cells stays null for tokens that are not markers, and those are copied
    // unchanged.
    std::vector<MarkerRef> refs(in.size());
    std::vector<std::vector<Cell>*> cells(in.size(), nullptr);
    char repeated = 0;
    size_t copies = 1;
    for (size_t i = 0; i < in.size(); i++) {
        int kind = readMarker(in[i], refs[i]);
        if (kind < 0) {
            err(number, "bad marker '" + in[i].text + "' (@c, @c:dx,dy or [c])");
        }
        // A malformed marker, or one missing from the layout, ends the expansion; markerCells
        // reports the second case itself.
        if (kind < 0 || (kind > 0 && !markerCells(number, refs[i].c, cells[i]))) {
            return false;
        }
        // A point marker with several cells sets how many copies are written. Boxes and
        // single-cell markers come out the same in every copy, and the same repeated marker named
        // twice on a line takes cell k in both places.
        if (kind > 0 && !refs[i].box && cells[i]->size() > 1) {
            if (repeated != 0 && repeated != refs[i].c) {
                err(number, "two repeated markers on one line");
                return false;
            }
            repeated = refs[i].c;
            copies = cells[i]->size();
        }
    }
    for (size_t k = 0; k < copies; k++) {
        std::vector<Token> line;
        for (size_t i = 0; i < in.size(); i++) {
            if (cells[i] == nullptr) {
                line.push_back(in[i]);
            } else {
                // Markers other than the repeated one take their first cell in every copy; a box
                // ignores the index.
                appendMarker(refs[i], *cells[i], refs[i].c == repeated ? k : 0, line);
            }
        }
        lines.push_back(line);
    }
    return true;
}

void Compiler::compileLine(const SourceLine& source) {
    std::vector<Token> tokens;
    // A blank line, or one with bad quoting that tokenize has already reported, stops here.
    if (!tokenize(source, tokens) || tokens.empty()) {
        return;
    }
    if (tokens.size() < 2 || tokens[0].quoted || tokens[1].quoted) {
        err(source.number, "expected a skill word and a keyword");
        return;
    }
    if (!readSkill(source.number, tokens[0].text)) {
        return;
    }
    // Checked before marker expansion, so an unknown keyword is reported once rather than once per
    // copy.
    if (findRule(tokens[1].text) == nullptr) {
        err(source.number, "unknown keyword '" + tokens[1].text + "'");
        return;
    }
    std::vector<std::vector<Token>> lines;
    if (!expandMarkers(source.number, tokens, lines)) {
        return;
    }
    for (const std::vector<Token>& t : lines) {
        // Each expanded copy is checked and written on its own; the skill word and the keyword
        // were validated above, so no marker replaced them.
        Line line{source.number, t[0].text, t[1].text, std::vector<Token>(t.begin() + 2, t.end())};
        checkLine(line);
        std::string text = line.skill + " " + line.keyword;
        for (const Token& a : line.args) {
            text += " " + a.written();
        }
        // Lines are written even when a check failed; compileStage drops the whole text once any
        // error was reported.
        out.push_back(text);
    }
}

// Lines the stored state replaces belong after PREVIOUSLY_VISITED, the
// others before it, or a revisit doubles or loses them.
void Compiler::checkVisitOrder(const Line& line) {
    if (line.keyword == "PREVIOUSLY_VISITED") {
        // The mark itself passes; other lines are judged only when the stage has a mark somewhere.
        pastVisitMark = true;
    } else if (hasVisitMark && isStored(line.keyword) && !pastVisitMark) {
        err(line.number, line.keyword + " before PREVIOUSLY_VISITED is read twice when the stage is visited again");
    } else if (hasVisitMark && !isStored(line.keyword) && pastVisitMark) {
        err(line.number, line.keyword + " after PREVIOUSLY_VISITED is lost when the stage is visited again");
    }
}

// START, and what the hero may have to touch: items, MIAs, switches and
// lines; objectives say which of them the stage needs.
void Compiler::noteTarget(const Line& line) {
    // n reads value i as an integer, and gives 0 when that value is missing.
    auto n = [&](size_t i) { return i < line.args.size() ? atoi(line.args[i].text.c_str()) : 0; };
    const std::string& k = line.keyword;
    // Every line goes through noteMover first, whatever its keyword.
    noteMover(line);
    // Only the first START sets the search origin, whatever its skill word.
    if (k == "START" && startX < 0) {
        startX = n(0);
        startY = n(1);
    } else if (k == "STAGENAME") {
        stageName = line.args[0].text;
    } else if (k == "TILESET") {
        tileset = line.args[0].text;
    } else if (k == "OBJECTIVE" && defineValue(line.args[3]) != 0) {
        objectiveTargets.insert(line.args[1].text);
    } else if (k == "ITEM") {
        targets.push_back(Target{line.number, "ITEM \"" + line.args[1].text + "\"", line.args[1].text, n(2), n(3), 0, 0});
        movers.items.push_back(KeyItem{line.args[1].text, n(2), n(3)});
    } else if (k == "MIA") {
        // MIAs get an empty name; needed picks them out by the 'MIA' at the start of what.
        targets.push_back(Target{line.number, "MIA \"" + line.args[0].text + "\"", "", n(1), n(2), 0, 0});
    } else if (k == "SWITCH") {
        targets.push_back(Target{line.number, "SWITCH \"" + line.args[0].text + "\"", line.args[0].text, n(5), n(6),
                                 SWITCH_W, SWITCH_H});
    } else if (k == "LINEDEF") {
        // Only Message lines are measured against the line width, and a long one draws a warning
        // rather than an error.
        if (line.args[1].text == "Message" && line.args[0].text.size() > MESSAGE_LINE_CHARS) {
            src.warning(line.number, "this hint may not fit on the message line: keep it to 75 characters");
        }
        targets.push_back(Target{line.number, "LINEDEF " + line.args[1].text, line.args[1].text, n(3), n(4), n(5), n(6)});
    }
}

int Compiler::defineValue(const Token& t) const {
    auto it = names.defines.find(t.text);
    // A define name is replaced by its value; anything else is read as a number, and 0 when it is
    // not one.
    return it == names.defines.end() ? atoi(t.text.c_str()) : atoi(it->second.c_str());
}

// Lifts, doors, pads and what sets them off, for the reach search.
void Compiler::noteMover(const Line& line) {
    auto n = [&](size_t i) { return i < line.args.size() ? atoi(line.args[i].text.c_str()) : 0; };
    const std::string& k = line.keyword;
    if (k == "TRAIN") {
        // args[6] says whether the lift starts at its first point; if not, the points are swapped
        // so that x1,y1 is where it starts.
        bool atStart = defineValue(line.args[6]) != 0;
        Lift lift{line.args[0].text, n(1), n(2), n(3), n(4), defineValue(line.args[7]) != 0 || n(5) == 0};
        if (!atStart) {
            std::swap(lift.x1, lift.x2);
            std::swap(lift.y1, lift.y2);
        }
        movers.lifts.push_back(lift);
    } else if (k == "DOOR") {
        int kind = defineValue(line.args[1]);
        // Kinds up to LAST_UPRIGHT_DOOR stand upright and are thin across and long in height;
        // higher kinds lie flat.
        bool upright = kind <= LAST_UPRIGHT_DOOR;
        movers.doors.push_back(Door{line.args[0].text, kind, n(4), n(5), upright ? DOOR_THIN : DOOR_LONG,
                                    upright ? DOOR_LONG : DOOR_THIN, defineValue(line.args[6]) != 0});
        // Kinds 3 to 5 and 8 onward take a key, but not 6 or 7: kind 4 gives (4 - 3) % 3 = 1, the
        // Silver Key, and kind 10 gives (10 - 8) % 3 = 2, the Bronze Key.
        if (kind >= 3 && kind != 6 && kind != 7) {
            wantedItems.insert(KEY_NAMES[(kind > LAST_UPRIGHT_DOOR ? kind - 8 : kind - 3) % 3]);
        }
    } else if (k == "OBSTACLE") {
        movers.blocks.push_back(Block{n(1), n(2)});
    } else if (k == "TELEPORTER") {
        movers.pads.push_back(Pad{line.args[0].text, n(1), n(2), n(3), n(4), defineValue(line.args[5]) != 0});
    } else if (k == "SWITCH") {
        int kind = defineValue(line.args[4]);
        bool on = defineValue(line.args[7]) != 0;
        // a one-shot switch that starts on can only switch its link off
        bool sets = kind != SWITCH_USED && !(on && (kind == SWITCH_NORMAL || kind == SWITCH_PLAYER));
        // '@none@' means the switch takes no item; any other text is an item name, which becomes
        // wanted.
        std::string needs = line.args[2].text == "@none@" ? "" : line.args[2].text;
        movers.triggers.push_back(Trigger{line.args[1].text, needs, n(5), n(6), SWITCH_W, SWITCH_H, sets});
        if (!needs.empty()) {
            wantedItems.insert(needs);
        }
    } else if (k == "LINEDEF") {
        bool quiet = false;
        for (const char* q : QUIET_LINES) {
            quiet = quiet || line.args[1].text == q;
        }
        // Only lines that are not quiet and whose args[7] define is nonzero become triggers, named
        // by args[2] and covering the line's box.
        if (!quiet && defineValue(line.args[7]) != 0) {
            movers.triggers.push_back(Trigger{line.args[2].text, "", n(3), n(4), n(5), n(6), true});
        }
    }
}

// What the stage cannot be finished without: every MIA, the exit, what
// the ACTIVE objectives name, and the keys that doors and switches take.
bool Compiler::needed(const Target& t) const {
    // Targets are picked by the start of what and by name; an ITEM is needed only when an active
    // objective names it or a door or switch takes it.
    if (t.what.compare(0, 3, "MIA") == 0 || t.name == "Exit" || objectiveTargets.count(t.name) != 0) {
        return true;
    }
    return t.what.compare(0, 4, "ITEM") == 0 && wantedItems.count(t.name) != 0;
}

// The search runs with the gear a player owns when the stage opens and
// follows lifts, doors and pads; it warns about what the stage needs.
void Compiler::checkReach() {
    // Without a START, or with nothing to look for, there is no search.
    if (startX < 0 || targets.empty()) {
        return;
    }
    ReachMap reach;
    for (int y = 0; y < MAP_ROWS; y++) {
        for (int x = 0; x < MAP_COLUMNS; x++) {
            // The stage grid is copied cell by cell into the search's own MAP_COLUMNS by MAP_ROWS
            // map.
            reach.tiles[y * MAP_COLUMNS + x] = static_cast<unsigned char>(src.grid.tileAt(x, y));
        }
    }
    reach.limitRight = clip.right;
    reach.limitUp = clip.up;
    reach.limitDown = clip.down;
    // Tileset and stage names are matched by substring, and a caves tileset wins over grasslands.
    reach.cavesTileset = tileset.find("caves") != std::string::npos;
    reach.grasslandsTileset = !reach.cavesTileset && tileset.find("grasslands") != std::string::npos;
    reach.iceStage = stageName.find("Ice") != std::string::npos || stageName.find("Arctic") != std::string::npos;
    // Gear handed to the compiler overrides what the hub lists for this stage name.
    Gear gear = names.gearGiven ? names.gear : names.hub.gearFor(stageName);
    reach.aquaLung = gear.aquaLung;
    reach.jetpack = gear.jetpack;
    findReach(reach, startX, startY, movers);
    for (const Target& t : targets) {
        // Boxes, with w above 0, and points are tested differently; only needed targets that are
        // out of reach draw a warning.
        bool reached = t.w > 0 ? reach.boxReached(t.x, t.y, t.w, t.h) : reach.objectReached(t.x, t.y);
        if (!reached && needed(t)) {
            char text[240];
            snprintf(text, sizeof text, "%s at %d,%d looks out of the hero's reach from START%s", t.what.c_str(),
                     t.x, t.y,
                     gear.jetpack ? " (with the jetpack)" : gear.aquaLung ? " (with the aqua lung)" : "");
            src.warning(t.number, text);
        }
    }
}

void Compiler::checkLine(const Line& line) {
    // rule is not null here, because compileLine refused unknown keywords before calling.
    const Rule* rule = findRule(line.keyword);
    // Visit order is checked before the values, so it is judged even for lines whose values are
    // bad.
    checkVisitOrder(line);
    if (line.keyword == "START") {
        // Every START copy adds its skill word, whether or not its values pass.
        startSkills += line.skill;
    }
    if (line.keyword == "TRAP") {
        checkTrap(line);
    } else if (line.keyword == "SPRITE") {
        checkSpriteLine(line);
    } else if (line.keyword == "DEFENEMY") {
        checkDefEnemy(line);
    } else if (line.keyword == "ALPHATILES") {
        checkAlphaTiles(line);
    } else if (checkArgs(line, rule->args, 0)) {
        noteTarget(line);
    }
}

bool Compiler::checkArgs(const Line& line, const char* codes, size_t first) {
    size_t i = first;
    // i advances by each code's width, so after the loop it equals the number of values the
    // keyword takes.
    for (const char* c = codes; *c != 0; c++) {
        if (!checkArg(line, *c, i)) {
            return false;
        }
    }
    // Extra values are an error too: 'START 10 20 30' reports 'START takes 2 values, found 3'.
    if (i != line.args.size()) {
        char text[120];
        snprintf(text, sizeof text, "%s takes %zu values, found %zu", line.keyword.c_str(), i, line.args.size());
        err(line.number, text);
        return false;
    }
    return true;
}

bool Compiler::checkArg(const Line& line, char code, size_t& i) {
    // A position code covers two values; every other code covers one.
    size_t need = code == 'p' ? 2 : 1;
    if (i + need > line.args.size()) {
        err(line.number, line.keyword + " has too few values");
        return false;
    }
    const Token& t = line.args[i];
    int value = 0;
    bool ok = true;
    switch (code) {
    case 'q': ok = checkText(line, t, true, NAME_CHARS); break;
    case 'm': ok = checkText(line, t, true, MESSAGE_CHARS); break;
    case 'n': ok = checkText(line, t, false, NAME_CHARS); break;
    case 'w': ok = checkText(line, t, false, FILE_CHARS); break;
    case 'd':
    case 'f': ok = checkText(line, t, false, NAME_CHARS) && checkDefine(line, t.text); break;
    case 's': ok = checkText(line, t, false, NAME_CHARS) && checkSprite(line, t.text); break;
    case 'e': ok = checkText(line, t, true, NAME_CHARS) && checkEnemy(line, t.text); break;
    case 'l': ok = checkFlagExpression(line, t.text); break;
    case 'p': checkPosition(line, i); break;
    default:
        // Codes without their own case, 'i' among them, must be unquoted integers.
        ok = !t.quoted && toInt(t.text, value);
        if (!ok) {
            err(line.number, line.keyword + ": expected a number, found '" + t.written() + "'");
        }
    }
    i += need;
    return ok;
}

bool Compiler::checkText(const Line& line, const Token& t, bool quoted, size_t limit) {
    if (t.quoted != quoted) {
        err(line.number, line.keyword + ": '" + t.text + (quoted ? "' must be quoted" : "' must not be quoted"));
        return false;
    }
    // Limits count bytes, and the message quotes at most 60 characters of the text.
    if (t.text.empty() || t.text.size() > limit) {
        char text[200];
        snprintf(text, sizeof text, "%s: '%.60s' must have 1 to %zu characters", line.keyword.c_str(),
                 t.text.c_str(), limit);
        err(line.number, text);
        return false;
    }
    return true;
}

void Compiler::checkPosition(const Line& line, size_t i) {
    int x = 0, y = 0;
    if (!toInt(line.args[i].text, x) || !toInt(line.args[i + 1].text, y)) {
        err(line.number, line.keyword + ": expected a position, found '" + line.args[i].written() + "'");
        return;
    }
    // The allowed area runs from the clip's left and up edges to right and down plus one view
    // size, since right and down bound the camera's top-left corner.
    if (x < clip.left || x >= clip.right + VIEW_W_PX || y < clip.up || y >= clip.down + VIEW_H_PX) {
        char text[200];
        snprintf(text, sizeof text, "%s at %d,%d lies outside the clipping limits (x %d-%d, y %d-%d)",
                 line.keyword.c_str(), x, y, clip.left, clip.right + VIEW_W_PX - 1, clip.up,
                 clip.down + VIEW_H_PX - 1);
        err(line.number, text);
        return;
    }
    for (const char* k : STANDING) {
        // Pixels become tile cells by division, so a position anywhere inside a solid tile is
        // refused; only keywords in STANDING are tested.
        if (line.keyword == k && src.grid.solid(x / TILE_PX, y / TILE_PX)) {
            char text[120];
            snprintf(text, sizeof text, "%s at %d,%d is inside a solid tile", line.keyword.c_str(), x, y);
            err(line.number, text);
        }
    }
}

bool Compiler::checkDefine(const Line& line, const std::string& name) {
    if (names.defines.count(name) == 0) {
        err(line.number, line.keyword + ": unknown define name '" + name + "'");
        return false;
    }
    return true;
}

// "0", or define names joined by "+" without blanks.
bool Compiler::checkFlagExpression(const Line& line, const std::string& text) {
    // A lone '0' means no flags at all.
    if (text == "0") {
        return true;
    }
    size_t start = 0;
    bool ok = true;
    // The <= lets the part after a final '+' be read, so 'A+' and '+A' report an empty name; every
    // part is checked so that all bad names are reported together.
    while (start <= text.size()) {
        size_t plus = text.find('+', start);
        plus = plus == std::string::npos ? text.size() : plus;
        std::string name = text.substr(start, plus - start);
        ok = (name.empty() ? (err(line.number, "empty name in flags '" + text + "'"), false)
                           : checkDefine(line, name)) && ok;
        start = plus + 1;
    }
    return ok;
}

bool Compiler::checkSprite(const Line& line, const std::string& name) {
    // Sprites defined by SPRITE lines earlier in the stage count, but not ones defined later.
    if (stageSprites.count(name) != 0) {
        return true;
    }
    // Without a sprite list any name passes, and the warning appears only once per stage.
    if (!names.haveSprites) {
        if (!warnedSprites) {
            src.warning(line.number, "no sprite list: sprite names are not checked");
            warnedSprites = true;
        }
        return true;
    }
    if (names.sprites.count(name) == 0) {
        err(line.number, line.keyword + ": unknown sprite name '" + name + "'");
        return false;
    }
    return true;
}

bool Compiler::checkEnemy(const Line& line, const std::string& name) {
    if (stageEnemies.count(name) != 0) {
        return true;
    }
    if (!names.haveEnemies) {
        if (!warnedEnemies) {
            src.warning(line.number, "no enemy definitions: enemy names are not checked");
            warnedEnemies = true;
        }
        return true;
    }
    if (names.enemies.count(name) == 0) {
        err(line.number, line.keyword + ": unknown enemy definition '" + name + "'");
        return false;
    }
    return true;
}

// TRAP name kind damage speed startX startY endX endY onTime offTime sprite
// active. A trap stands at its end point; a swinging ball hangs from its
// start point and a crusher travels between both.
void Compiler::checkTrap(const Line& line) {
    // Name, kind define, eight integers, sprite and active flag; the kind is then read through the
    // define's value.
    const char* codes = "ndiiiiiiiisf";
    if (!checkArgs(line, codes, 0)) {
        return;
    }
    // checkArgs already checked this value as a define with code 'd', so at() finds it.
    int kind = atoi(names.defines.at(line.args[1].text).c_str());
    const int SWING = 2, CRUSHER = 0;
    Line point = line;
    // A swinging ball checks only its start point, a crusher both points, and every other kind
    // only its end point.
    if (kind == SWING || kind == CRUSHER) {
        point.args = {line.args[4], line.args[5]};
        checkPosition(point, 0);
    }
    if (kind != SWING) {
        point.args = {line.args[6], line.args[7]};
        checkPosition(point, 0);
    }
}

// SPRITE name hue saturation value, then up to eight picture and time pairs.
void Compiler::checkSpriteLine(const Line& line) {
    int value = 0;
    // At least six values are needed, but only the name and the three colour shifts are checked;
    // the picture and time pairs are not read.
    bool ok = line.args.size() >= 6 && checkText(line, line.args[0], false, NAME_CHARS);
    for (size_t i = 1; ok && i < 4; i++) {
        ok = toInt(line.args[i].text, value);
    }
    if (!ok) {
        err(line.number, "SPRITE needs a name, three colour shifts and its pictures");
        return;
    }
    // Later lines may name this sprite only after a valid SPRITE line.
    stageSprites.insert(line.args[0].text);
}

// DEFENEMY "name" right left hurt "weapon" health value flags
void Compiler::checkDefEnemy(const Line& line) {
    // The enemy name becomes usable by later ENEMY and SPAWNABLE_ENEMY lines only when every value
    // checks out.
    if (checkArgs(line, "qsssqiil", 0)) {
        stageEnemies.insert(line.args[0].text);
    }
}

void Compiler::checkAlphaTiles(const Line& line) {
    int value = 0;
    // Each value must be an integer from -1 to 255, and the last one must be -1.
    bool ok = !line.args.empty() && line.args.back().text == "-1";
    for (const Token& t : line.args) {
        ok = ok && toInt(t.text, value) && value >= -1 && value <= 255;
    }
    if (!ok) {
        err(line.number, "ALPHATILES needs tile numbers ending with -1");
    } else if (line.skill.size() != ALPHATILES_SKILL_CHARS) {
        // The skill word's length matters because of the column the game reads the numbers from;
        // 'EMHX' fits.
        err(line.number, "ALPHATILES needs a skill word of four letters (the game reads its numbers from column 15)");
    }
}

void Compiler::finish() {
    // Only the first skill without a START is reported, and then the loop stops.
    for (const char* s = ALL_SKILLS; *s != 0; s++) {
        if (startSkills.find(*s) == std::string::npos) {
            err(0, std::string("no START for skill ") + *s);
            break;
        }
    }
    for (const auto& m : src.markers) {
        if (usedMarkers.count(m.first) == 0) {
            src.warning(src.layoutLines.empty() ? 0 : src.layoutLines[0],
                        std::string("marker '") + m.first + "' is not used by any line");
        }
    }
}

std::string Compiler::run() {
    // Clipping is settled before any line, since every position check compares against it.
    findClipping();
    if (!clip.given) {
        char text[80];
        // A computed clipping is written first, with all four skill letters.
        snprintf(text, sizeof text, "EMHX CLIPPING %d %d %d %d", clip.left, clip.right, clip.up, clip.down);
        out.push_back(text);
    }
    for (const SourceLine& line : src.keywordLines) {
        char skill[16], keyword[32];
        // A first pass finds whether any PREVIOUSLY_VISITED line exists without '//' in its skill
        // word, so that checkVisitOrder can judge lines that come before it.
        hasVisitMark = hasVisitMark || (sscanf(line.text.c_str(), "%15s %31s", skill, keyword) == 2 &&
                                        strcmp(keyword, "PREVIOUSLY_VISITED") == 0 && strstr(skill, "//") == nullptr);
    }
    for (const SourceLine& line : src.keywordLines) {
        std::string first = line.text.substr(line.text.find_first_not_of(" \t"));
        // An @EOF@ line ends the stage, and the lines after it are ignored.
        if (first.compare(0, 5, "@EOF@") == 0) {
            break;
        }
        // '//' within the first word comments the line out; '//' later in the line does not.
        if (first.find("//") < first.find_first_of(" \t")) {
            continue;  // a commented-out skill word
        }
        compileLine(line);
    }
    finish();
    // Any error reported so far, by a line or by finish, skips the reach search.
    if (src.messages.empty() || std::none_of(src.messages.begin(), src.messages.end(),
                                              [](const Message& m) { return m.error; })) {
        checkReach();
    }
    std::string text;
    for (const std::string& l : out) {
        text += l + "\n";
    }
    // The end marker is always appended, including when the source stopped early at its own @EOF@.
    return text + "@EOF@\n";
}

}  // namespace

// True when no message is an error, so warnings alone still pass.
bool Result::ok() const {
    for (const Message& m : messages) {
        if (m.error) {
            return false;
        }
    }
    return true;
}

// The TILESET line chooses the default legend, so it is read first.
std::string findTileset(const Source& src) {
    // Reads the raw line with sscanf, so the first word after TILESET comes back, cut to 63
    // characters; with no such line the result is an empty string.
    for (const SourceLine& line : src.keywordLines) {
        char skill[16], keyword[16], folder[64];
        if (sscanf(line.text.c_str(), "%15s %15s %63s", skill, keyword, folder) == 3 &&
            strcmp(keyword, "TILESET") == 0) {
            return folder;
        }
    }
    return "";
}

Result compileStage(const std::string& text, const Names& names) {
    Source src;
    Result result;
    // Each step runs only while no message of any kind, warning or error, has been recorded.
    src.parse(text);
    src.baseLegend = defaultLegend(findTileset(src));
    if (src.messages.empty()) {
        src.buildGrid();
    }
    std::string lines;
    if (src.messages.empty()) {
        Compiler compiler(src, names);
        lines = compiler.run();
    }
    result.messages = src.messages;
    if (result.ok()) {
        // Tile rows come first, then the keyword lines; the output stays empty when any error was
        // reported.
        result.output = src.tileRows() + lines;
    }
    return result;
}

std::string formatMessages(const std::string& file, const Result& result) {
    std::string text;
    for (const Message& m : result.messages) {
        char line[600];
        // One 'file:line: error|warning: text' line per message, in the order the messages were
        // recorded.
        snprintf(line, sizeof line, "%s:%d: %s: %s\n", file.c_str(), m.line, m.error ? "error" : "warning",
                 m.text.c_str());
        text += line;
    }
    return text;
}

}  // namespace stagec
