// Reading a stage source: the header (LEGEND, ORIGIN), the LAYOUT block
// and the keyword lines, and turning the layout into the tile grid.
#include "source.h"

#include <cctype>
#include <cstdio>
#include <sstream>

namespace stagec {

namespace {

const size_t MAX_LAYOUT_WIDTH = MAP_COLUMNS;
const size_t MAX_LAYOUT_HEIGHT = MAP_ROWS;

std::vector<std::string> splitWords(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string w;
    while (in >> w) {
        words.push_back(w);
    }
    return words;
}

// Only text that is one whole integer passes: %c catches anything after the number, so "12" gives
// 1 and passes, while "12x" gives 2 and empty text gives EOF, and both are refused.
bool parseInt(const std::string& text, int& value) {
    char extra = 0;
    return sscanf(text.c_str(), "%d%c", &value, &extra) == 1;
}

// Blank means only spaces and tabs. A comment is "//" after those, so "x // y" is not a comment
// line.
bool isBlankOrComment(const std::string& line) {
    size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line.compare(first, 2, "//") == 0;
}

}  // namespace

void Source::error(int line, const std::string& text) {
    messages.push_back(Message{line, true, text});
}

void Source::warning(int line, const std::string& text) {
    messages.push_back(Message{line, false, text});
}

// LEGEND c air|water|slime|lava|marker|tile N|auto FIRST|row FIRST|column FIRST|backdrop N
void Source::readLegend(int number, const std::vector<std::string>& w) {
    // The words are LEGEND, the character, the kind and, for numbered kinds, exactly one number; a
    // kind without a number must have nothing after it. The auto check keeps FIRST+19 at or below
    // 119, so FIRST runs from 4 to 100. Row and column keep FIRST+2 within 255.
    LegendEntry e;
    int value = 0;
    bool numbered = w.size() == 4 && parseInt(w[3], value);
    if (w.size() < 3 || w[1].size() != 1) {
        error(number, "LEGEND needs a character and a kind");
        return;
    }
    const std::string& kind = w[2];
    if (kind == "tile" && numbered && value >= 0 && value <= 255) {
        e = LegendEntry{CellKind::Fixed, value};
    } else if (kind == "auto" && numbered && value >= 4 && value + 19 <= 119) {
        e = LegendEntry{CellKind::Auto, value};
    } else if ((kind == "row" || kind == "column") && numbered && value >= 1 && value + 2 <= 255) {
        e = LegendEntry{kind == "row" ? CellKind::RowRun : CellKind::ColumnRun, value};
    } else if (w.size() == 3 && kind == "air") {
        e.kind = CellKind::Air;
    } else if (w.size() == 3 && kind == "water") {
        e.kind = CellKind::Water;
    } else if (w.size() == 3 && kind == "slime") {
        e.kind = CellKind::Slime;
    } else if (w.size() == 3 && kind == "lava") {
        e.kind = CellKind::Lava;
    } else if (kind == "backdrop" && numbered && value >= 120 && value <= 199) {
        e = LegendEntry{CellKind::Backdrop, value};
    } else if (w.size() == 3 && kind == "marker") {
        e.kind = CellKind::Marker;
    } else {
        error(number, "bad LEGEND kind '" + kind +
                          "' (air, water, slime, lava, marker, tile 0-255, auto 4-100, row N, column N, "
                          "backdrop 120-199)");
        return;
    }
    // A later LEGEND for the same character replaces the earlier one, and legendFor looks here
    // before the base legend.
    legendOverrides[w[1][0]] = e;
}

void Source::readHeaderLine(int number, const std::string& line) {
    std::vector<std::string> w = splitWords(line);
    if (w[0] == "LEGEND") {
        readLegend(number, w);
    } else if (w[0] == "ORIGIN" && w.size() == 3 && parseInt(w[1], grid.left) && parseInt(w[2], grid.top)) {
        originLine = number;
    } else {
        error(number, "expected LEGEND, ORIGIN or LAYOUT, found '" + w[0] + "'");
    }
}

void Source::parse(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Header lines come first, then the LAYOUT block up to END, then keyword lines kept unparsed
    // with their line numbers.
    enum { Header, Layout, Lines } part = Header;
    while (std::getline(in, line)) {
        number++;
        // Dropping a trailing CR lets files with CRLF endings match LAYOUT and END exactly.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Every layout line is kept as a row of cells, even a blank one or one starting with //;
        // only a line that is exactly END closes the block.
        if (part == Layout) {
            if (line == "END") {
                part = Lines;
            } else {
                layout.push_back(line);
                layoutLines.push_back(number);
            }
        } else if (isBlankOrComment(line)) {
            continue;
        } else if (part == Header && line == "LAYOUT") {
            part = Layout;
        } else if (part == Header) {
            readHeaderLine(number, line);
        } else {
            keywordLines.push_back(SourceLine{number, line});
        }
    }
    if (part != Lines) {
        error(0, part == Header ? "no LAYOUT block" : "LAYOUT block without END");
    }
}

LegendEntry Source::legendFor(char c, bool& known) const {
    auto own = legendOverrides.find(c);
    known = true;
    // "backdrop 120" names the world's own wall, laid out as `_` lays it.
    auto wall = baseLegend.find('_');
    if (own != legendOverrides.end()) {
        const LegendEntry& e = own->second;
        bool worldWall = wall != baseLegend.end() && e.kind == CellKind::Backdrop && e.tile == wall->second.tile;
        return worldWall ? wall->second : e;
    }
    auto base = baseLegend.find(c);
    if (base != baseLegend.end()) {
        return base->second;
    }
    // With no entry, a letter or digit is a marker and any other character is unknown: 'A' becomes
    // a marker, while '#' gives an error in placeCell.
    known = std::isalnum(static_cast<unsigned char>(c)) != 0;
    return LegendEntry{CellKind::Marker, 0};
}

bool Source::checkLayoutSize() {
    // Width is the longest row and height counts every layout line. For rows "ab" and "abcd" the
    // layout is 4 x 2, and the short row leaves its last two cells as the grid already had them.
    size_t width = 0;
    for (const std::string& row : layout) {
        width = std::max(width, row.size());
    }
    grid.width = static_cast<int>(width);
    grid.height = static_cast<int>(layout.size());
    if (width == 0 || width > MAX_LAYOUT_WIDTH || layout.size() > MAX_LAYOUT_HEIGHT ||
        grid.left < 0 || grid.top < 0 || grid.left + grid.width > MAP_COLUMNS ||
        grid.top + grid.height > MAP_ROWS) {
        char text[160];
        snprintf(text, sizeof text, "layout of %d x %d cells at %d,%d does not fit the %d x %d map", grid.width,
                 grid.height, grid.left, grid.top, MAP_COLUMNS, MAP_ROWS);
        // The error goes on the ORIGIN line, since the origin decides where the layout falls.
        error(originLine, text);
        return false;
    }
    return true;
}

// Fills the grid from the layout; marker cells are remembered by character.
void Source::buildGrid() {
    // When the layout does not fit, no cell is placed and no marker is recorded.
    if (!checkLayoutSize()) {
        return;
    }
    for (size_t r = 0; r < layout.size(); r++) {
        for (size_t c = 0; c < layout[r].size(); c++) {
            placeCell(layoutLines[r], static_cast<int>(c), static_cast<int>(r), layout[r][c]);
        }
    }
    fillMarkerCells();
}

void Source::placeCell(int number, int column, int row, char c) {
    bool known = false;
    LegendEntry e = legendFor(c, known);
    if (!known) {
        char text[80];
        // Columns count from 1 in the message. An unknown character leaves its cell unchanged.
        snprintf(text, sizeof text, "unknown layout character '%c' in column %d", c, column + 1);
        error(number, text);
        return;
    }
    int x = grid.left + column;
    int y = grid.top + row;
    grid.cells[y * MAP_COLUMNS + x] = e;
    if (e.kind == CellKind::Marker) {
        // Positions are kept by character in reading order; fillMarkerCells later replaces the
        // cell's entry but not this list.
        markers[c].push_back(Cell{x, y});
    }
}

// A marker stands in the liquid or backdrop beside it (left first), else in
// air. Reading order lets a run of markers take what is left of the run.
void Source::fillMarkerCells() {
    for (int y = grid.top; y < grid.top + grid.height; y++) {
        for (int x = grid.left; x < grid.left + grid.width; x++) {
            if (grid.at(x, y).kind != CellKind::Marker) {
                continue;
            }
            LegendEntry fill;
            // The right side is read first and the left second, so a qualifying left side wins. At
            // the map edge the clamp reads the marker's own cell, which never qualifies. Cells to
            // the left are already filled, so in "~AB" with ~ as water, A takes water and B then
            // takes it from A.
            for (int dx : {1, -1}) {
                const LegendEntry& side = grid.at(std::max(0, std::min(x + dx, MAP_COLUMNS - 1)), y);
                CellKind k = side.kind;
                if (k == CellKind::Water || k == CellKind::Slime || k == CellKind::Lava || k == CellKind::Backdrop) {
                    fill = side;
                }
            }
            grid.cells[y * MAP_COLUMNS + x] = fill;
        }
    }
}

std::string Source::tileRows() const {
    std::string out;
    // Four bytes a cell hold a number of up to three digits and its space. Every map cell is
    // written, not only the layout, with one map row per line.
    out.reserve(MAP_ROWS * MAP_COLUMNS * 4);
    char number[8];
    for (int y = 0; y < MAP_ROWS; y++) {
        for (int x = 0; x < MAP_COLUMNS; x++) {
            snprintf(number, sizeof number, "%d ", grid.tileAt(x, y));
            out += number;
        }
        out += '\n';
    }
    return out;
}

}  // namespace stagec
