// quarrow-music: compiles a text score into a tracker module.
//
//   quarrow-music SCORE OUTPUT
//
// The output's extension (.mod, .xm or .s3m) picks the format. The score
// format is described in content/music/README.md.
#include <cstdio>
#include <string>

#include "song.h"

namespace {

// Returns the text after the last dot, or an empty string when there is no dot or the dot lies in
// a directory name: "out/song.xm" gives "xm", and "v1.2/song" gives "". main compares the result
// case-sensitively.
std::string extensionOf(const std::string& path)
{
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return "";
    }
    return path.substr(dot + 1);
}

bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "quarrow-music: cannot write %s\n", path.c_str());
        return false;
    }
    // Succeeds only if every byte is written and the file closes without error; fclose runs even
    // after a short write.
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: quarrow-music SCORE OUTPUT.{mod,xm,s3m}\n");
        return 2;
    }
    // Exit status 2 means a bad command line; 1 means a failed read, conversion or write.
    std::string format = extensionOf(argv[2]);
    if (format != "mod" && format != "xm" && format != "s3m") {
        std::fprintf(
            stderr, "quarrow-music: %s: the name must end in .mod, .xm or .s3m\n", argv[2]);
        return 2;
    }
    music::Song song;
    // The reader also gets the format, because the "channels" setting depends on it.
    if (!music::readScore(argv[1], format, song)) {
        return 1;
    }
    std::vector<unsigned char> bytes;
    std::string error;
    bool ok = format == "mod" ? music::writeMod(song, bytes, error)
        : format == "xm"      ? music::writeXm(song, bytes, error)
                              : music::writeS3m(song, bytes, error);
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return writeFile(argv[2], bytes) ? 0 : 1;
}
