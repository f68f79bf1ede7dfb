/*
 * Frees a widget's cached label surface, both on request and when the widget is destroyed.
 */
#include "menus/widget.h"

Widget::~Widget()
{
    redraw();
}

void Widget::redraw()
{
    if (labelImage != nullptr) {
        SDL_FreeSurface(labelImage);
        labelImage = nullptr;
    }
}
