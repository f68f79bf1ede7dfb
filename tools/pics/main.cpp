// quarrow-pics: builds every picture of the data archive from content/gfx.
//
//   quarrow-pics build SRC STAGE        write all pictures and data/mainSprites
//   quarrow-pics sheet SRC OUT.png [ZOOM [FILTER]]  contact sheet of every sprite
//                                       (or of those from sources matching FILTER)
//   quarrow-pics tiles SRC FOLDER OUT   contact sheet of one tile folder
//   quarrow-pics preview SRC FOLDER OUT  a made-up stage corner in one tileset
//   quarrow-pics list SRC               print every entry a build writes
#include "pics.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

// addEntry refuses any entry name longer than this, so the build fails before such a name reaches
// the archive.
const size_t MAX_ENTRY_NAME = 59;

// Returns the full paths of every file under dir with this extension (ext includes the dot). They
// are sorted so that loading and message order do not depend on how the directory lists its files.
std::vector<std::string> sourcesWith(const std::string &dir, const std::string &ext) {
    std::vector<std::string> out;
    for (const auto &e : fs::recursive_directory_iterator(dir)) {
        if (e.is_regular_file() && e.path().extension() == ext) {
            out.push_back(e.path().string());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The font is loaded first. Writing `load(...) && ok` keeps loading after a failure, so one run
// reports the errors of every file.
bool loadLibrary(const std::string &src, Library &lib) {
    bool ok = loadFont(src + "/font.txt", lib);
    for (const std::string &p : sourcesWith(src, ".pix")) {
        ok = loadPixFile(p, lib) && ok;
    }
    return ok;
}

// The loader adds the value shift without clamping and stores bytes, so a
// shift that takes a colour past 0..255 wraps it into a wrong colour; a
// saturation outside 0..1 does the same.
bool shiftStaysInRange(const SpriteLine &s) {
    // Entries may be null for frames the loader could not find. That case is reported by the
    // loader, so it is skipped here.
    for (const Frame *f : s.resolved) {
        // Index 0 is the transparent colour and is not checked. For the colour (200,100,50) with
        // val 60, the max is 200 + 60 = 260, which is past 255, so the sprite is rejected; the
        // colour's saturation is (200-50)/200 = 0.75.
        for (size_t i = 1; f != nullptr && i < f->palette->colours.size(); i++) {
            const Rgb &c = f->palette->colours[i];
            int mx = std::max(c.r, std::max(c.g, c.b)), mn = std::min(c.r, std::min(c.g, c.b));
            double sat = mx > 0 ? (double)(mx - mn) / mx : 0;
            if (mx + s.val > 255 || mx + s.val < 0 || (s.sat != 0 && (sat + s.sat > 1 || sat + s.sat < 0))) {
                fprintf(stderr, "%s: sprite %s: the shift takes palette colour %zu out of range\n",
                        s.source.c_str(), s.name.c_str(), i);
                return false;
            }
        }
    }
    return true;
}

// Every sprite frame must exist; mirrored references add mirrored entries.
bool checkSprites(const Library &lib, std::set<std::string> &mirrored) {
    bool ok = true;
    std::set<std::string> names;
    for (const SpriteLine *s : lib.sprites) {
        // Sprite names must be unique across all files, not just within one.
        if (!names.insert(s->name).second) {
            fprintf(stderr, "%s: sprite %s defined twice\n", s->source.c_str(), s->name.c_str());
            ok = false;
        }
        ok = shiftStaysInRange(*s) && ok;
        for (size_t i = 0; i < s->frames.size(); i++) {
            // A null frame has already been reported by loadPixFile, so only the result changes
            // here.
            if (s->resolved[i] == nullptr) {
                ok = false;
            } else if (s->frames[i].first[0] == '~') {
                // Keyed as folder/name, the same form writeFrames looks up to decide which frames
                // get a mirrored copy.
                mirrored.insert(s->resolved[i]->folder + "/" + s->resolved[i]->name);
            }
        }
    }
    return ok;
}

bool addEntry(std::set<std::string> &entries, const std::string &e) {
    if (e.size() > MAX_ENTRY_NAME) {
        fprintf(stderr, "entry name too long for the archive: %s\n", e.c_str());
        return false;
    }
    if (!entries.insert(e).second) {
        fprintf(stderr, "two sources write the same entry: %s\n", e.c_str());
        return false;
    }
    return true;
}

// Each output frame gives one entry, plus an "_m" entry when some sprite uses it mirrored. With an
// empty stage only the names are collected, which is how list mode runs.
bool writeFrames(const Library &lib, const std::set<std::string> &mirrored, const std::string &stage,
                 std::set<std::string> &entries) {
    bool ok = true;
    for (const PixFile *file : lib.files) {
        for (const Frame &f : file->frames) {
            if (!f.output) {
                continue;
            }
            for (int m = 0; m < 2; m++) {
                if (m == 1 && !mirrored.count(f.folder + "/" + f.name)) {
                    continue;
                }
                int w = 0, h = 0;
                std::vector<uint8_t> px = scaledPixels(f, m == 1, &w, &h);
                ok = addEntry(entries, f.entry(m == 1)) && ok;
                if (!stage.empty()) {
                    ok = writeIndexedPng(stage + "/" + f.entry(m == 1), w, h, px, f.palette->colours) && ok;
                }
            }
        }
    }
    return ok;
}

// Each sprite becomes one line: name, hue, sat and val, then an entry and a time per frame. A
// sprite with fewer than eight frames ends with the pair "@none@ 0", and the file ends with
// "@EOF@".
bool writeSpriteList(const Library &lib, const std::string &path) {
    makeParentDirs(path);
    FILE *fp = fopen(path.c_str(), "w");
    if (fp == nullptr) {
        fprintf(stderr, "%s: cannot write\n", path.c_str());
        return false;
    }
    for (const SpriteLine *s : lib.sprites) {
        fprintf(fp, "%s %d %d %d", s->name.c_str(), s->hue, s->sat, s->val);
        for (size_t i = 0; i < s->frames.size(); i++) {
            // resolved[i] is used without a check. build only gets here after checkSprites has
            // passed, which rules out null frames.
            fprintf(fp, " %s %d", s->resolved[i]->entry(s->frames[i].first[0] == '~').c_str(), s->frames[i].second);
        }
        if (s->frames.size() < 8) {
            fprintf(fp, " @none@ 0");
        }
        fprintf(fp, "\n");
    }
    fprintf(fp, "@EOF@\n");
    fclose(fp);
    return true;
}

// Pictures whose source went away must leave the staging tree too, or the
// archive would keep them: the last build's list is kept beside the tree.
void removeStale(const std::string &stage, const std::set<std::string> &entries) {
    // If there is no manifest, as on a first build, nothing is read and nothing is removed.
    std::string manifest = stage + "/../quarrow-pics.manifest";
    std::ifstream in(manifest);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && !entries.count(line)) {
            fs::remove(stage + "/" + line);
        }
    }
    // The manifest is rewritten with the current entries, so the next build compares against this
    // one. data/mainSprites is never in it, so it is never removed here.
    std::ofstream out(manifest);
    for (const std::string &e : entries) {
        out << e << "\n";
    }
}

// Loading and checking must both succeed before anything is written. In list mode frames are only
// named. Recipes still run, into a scratch directory, because their entry names come back through
// `written`.
int build(const std::string &src, const std::string &stage, bool listOnly) {
    Library lib;
    bool ok = loadLibrary(src, lib);
    std::set<std::string> mirrored, entries;
    ok = checkSprites(lib, mirrored) && ok;
    if (!ok) {
        return 1;
    }
    ok = writeFrames(lib, mirrored, listOnly ? "" : stage, entries);
    std::vector<std::string> written;
    for (const std::string &p : sourcesWith(src, ".recipe")) {
        // Every recipe file runs even after one fails, so each one reports its errors.
        ok = runRecipeFile(p, lib, listOnly ? "/tmp/quarrow-pics-list" : stage, written) && ok;
    }
    // Recipe outputs share the entries set with the frames, which catches a recipe and a frame
    // writing the same entry.
    for (const std::string &e : written) {
        ok = addEntry(entries, e) && ok;
    }
    if (!listOnly) {
        removeStale(stage, entries);
    }
    if (listOnly) {
        for (const std::string &e : entries) {
            printf("%s\n", e.c_str());
        }
    } else {
        ok = writeSpriteList(lib, stage + "/data/mainSprites") && ok;
        printf("quarrow-pics: %zu pictures, %zu sprites\n", entries.size(), lib.sprites.size());
    }
    return ok ? 0 : 1;
}

int usage() {
    fprintf(stderr,
            "usage: quarrow-pics build SRC STAGE\n"
            "       quarrow-pics sheet SRC OUT.png [ZOOM [SOURCE-FILTER]]\n"
            "       quarrow-pics tiles SRC FOLDER OUT.png\n"
            "       quarrow-pics preview SRC FOLDER OUT.png\n"
            "       quarrow-pics list SRC\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 3 && a[0] == "build") {
        return build(a[1], a[2], false);
    }
    if (a.size() == 2 && a[0] == "list") {
        return build(a[1], "", true);
    }
    if (a.size() >= 3 && a.size() <= 5 && a[0] == "sheet") {
        Library lib;
        std::set<std::string> mirrored;
        bool ok = loadLibrary(a[1], lib) && checkSprites(lib, mirrored);
        // atoi yields 0 for a non-number, and max raises that to zoom 1.
        int zoom = a.size() > 3 ? std::max(1, atoi(a[3].c_str())) : 1;
        return ok && writeSpriteSheet(lib, a[2], zoom, a.size() > 4 ? a[4] : "") ? 0 : 1;
    }
    if (a.size() == 4 && a[0] == "preview") {
        Library lib;
        // preview and tiles only load the library. They skip checkSprites, so duplicate sprite
        // names and out-of-range shifts do not stop them.
        return loadLibrary(a[1], lib) && writeTilePreview(lib, a[2], a[3]) ? 0 : 1;
    }
    if (a.size() == 4 && a[0] == "tiles") {
        Library lib;
        return loadLibrary(a[1], lib) && writeTileSheet(lib, a[2], a[3]) ? 0 : 1;
    }
    return usage();
}
