#pragma once

#include <libintl.h>

// Marks a text that is kept as it is where it is written and passed through
// gettext where it is shown, so the catalogue extraction still finds it.
#define N_(text) text

// Texts read from data files: gettext of an empty text answers with the
// catalogue's header, so an empty text stays empty.
inline const char* translate(const char* text)
{
    return (text[0] != '\0') ? gettext(text) : text;
}
