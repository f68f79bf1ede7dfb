#include "graphics/graphics.h"

Graphics graphics;

void Graphics::destroy()
{
    if (offscreen != nullptr) {
        SDL_FreeSurface(offscreen);
        offscreen = nullptr;
    }
}
