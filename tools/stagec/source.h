#pragma once
// A stage source after reading: its layout as a tile grid, the positions of
// its markers and its keyword lines, each with its source line number.

#include "tiles.h"

#include <map>
#include <string>
#include <vector>

namespace stagec {

struct Cell {
    int x = 0;  // map column
    int y = 0;  // map row
};

struct SourceLine {
    int number = 0;
    std::string text;
};

struct Source {
    std::map<char, LegendEntry> baseLegend;
    std::map<char, LegendEntry> legendOverrides;
    std::vector<std::string> layout;
    std::vector<int> layoutLines;
    std::vector<SourceLine> keywordLines;
    std::map<char, std::vector<Cell>> markers;  // in reading order
    TileGrid grid;
    int originLine = 0;
    std::vector<Message> messages;

    void parse(const std::string& text);
    void buildGrid();
    std::string tileRows() const;
    void error(int line, const std::string& text);
    void warning(int line, const std::string& text);

private:
    void readHeaderLine(int number, const std::string& line);
    void readLegend(int number, const std::vector<std::string>& words);
    LegendEntry legendFor(char c, bool& known) const;
    bool checkLayoutSize();
    void placeCell(int number, int column, int row, char c);
    void fillMarkerCells();
};

}  // namespace stagec
