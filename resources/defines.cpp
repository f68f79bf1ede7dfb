// The define table: data files name their numbers symbolically, and the
// table turns names into numbers (and back, for the stage state writer).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"

namespace {
const char DEFINES_FILE[] = "data/defines.h";
const int FLAG_TEXT_SIZE = 1024;
}

// Both fields are zero-filled and hold at most 100 characters, so the memcpy in loadDefines leaves
// them terminated.
struct Define : GameObject {
    char name[101] = {};
    char value[101] = {};
};

bool Engine::loadDefines()
{
    if (!loadData(DEFINES_FILE)) {
        return false;
    }
    // strtok cuts dataBuffer in place, so the buffer no longer holds an intact copy of the file
    // afterwards.
    char* line = strtok(reinterpret_cast<char*>(dataBuffer), "\n");
    // The first line is the file's own comment, never a define.
    line = (line != nullptr) ? strtok(nullptr, "\n") : nullptr;
    while (line != nullptr) {
        // A line containing a comment opener is skipped whole.
        if (strstr(line, "/*") == nullptr) {
            Define* define = new Define();
            char name[1024] = {};
            char value[1024] = {};
            // The first word, the directive, is skipped. The name is the second word and the value
            // is the rest of the line, so "( 1 << 5 )" is kept with its spaces.
            if (sscanf(line, "%*s %1023s %1023[^\n\r]", name, value) == 2 &&
                strlen(name) <= 100 && strlen(value) <= 100) {
                memcpy(define->name, name, strlen(name));
                memcpy(define->value, value, strlen(value));
            }
            defineList.add(define);
        }
        line = strtok(nullptr, "\n");
    }
    return true;
}

static Define* findDefine(List& list, const char* name)
{
    for (GameObject* object = list.getHead()->next; object != nullptr; object = object->next) {
        Define* define = static_cast<Define*>(object);
        if (strcmp(define->name, name) == 0) {
            return define;
        }
    }
    return nullptr;
}

int Engine::getValueOfDefine(const char* name)
{
    Define* define = findDefine(defineList, name);
    if (define == nullptr) {
        printf("ERROR: getValueOfDefine() : %s is not defined!\n", name);
        exit(1);
    }
    // strtol reads only leading digits, so a shift value such as "( 1 << 5 )" yields 0 here.
    return static_cast<int>(strtol(define->value, nullptr, 10));
}

const char* Engine::getDefineOfValue(const char* prefix, int value)
{
    for (GameObject* object = defineList.getHead()->next; object != nullptr; object = object->next) {
        Define* define = static_cast<Define*>(object);
        // The prefix may appear anywhere in the name, and the first match in file order wins.
        if (strstr(define->name, prefix) != nullptr && strtol(define->value, nullptr, 10) == value) {
            return define->name;
        }
    }
    printf("ERROR: getDefineOfValue() : %s, %d is not defined!\n", prefix, value);
    exit(1);
}

// A plain integer counts as itself; a value written as a shift, such as
// "( 1 << 5 )", counts as 2 shifted by its last number.
static int tokenValue(const Define* define)
{
    int plain = -1;
    // For "( 1 << 5 )" this scan stops at the parenthesis and plain stays -1. The next scan skips
    // "(", 1 and "<<", reads 5, and gives 2u << 5 = 64.
    sscanf(define->value, "%d", &plain);
    if (plain != -1) {
        return plain;
    }
    int shift = 0;
    // A shift outside 0 to 31 counts as 0 instead of being applied to a 32-bit value.
    if (sscanf(define->value, "%*s %*d %*s %d", &shift) != 1 || shift < 0 || shift >= 32) {
        return 0;
    }
    return static_cast<int>(2u << shift);
}

int Engine::getValueOfFlagTokens(const char* text)
{
    if (strcmp(text, "0") == 0) {
        return 0;
    }
    char work[FLAG_TEXT_SIZE];
    // Copied because strtok writes into its input; text longer than 1023 characters is cut off.
    snprintf(work, sizeof(work), "%s", text);

    // Tokens are split on '+' only. "A+B" sums A and B, but spaces around '+' become part of a
    // name, which is then reported as illegal and ends the program.
    char* token = strtok(work, "+");
    if (token == nullptr) {
        puts("ERROR: getValueOfFlagTokens() : NULL Pointer!");
        exit(1);
    }
    int sum = 0;
    while (token != nullptr) {
        Define* define = findDefine(defineList, token);
        if (define == nullptr) {
            printf("ERROR: getValueOfFlagTokens() : Illegal Token '%s'\n", token);
            exit(1);
        }
        sum += tokenValue(define);
        token = strtok(nullptr, "+");
    }
    return sum;
}
