/*
 * Keeps an owning singly linked list behind a sentinel head, so the first record's predecessor is
 * &head and add, remove and clear need no empty-list case; tail points at the last link, or at
 * head when the list is empty.
 */
#include "resources/list.h"

void List::add(GameObject* object)
{
    tail->next = object;
    tail = object;
}

void List::remove(GameObject* previous, GameObject* object)
{
    previous->next = object->next;
    if (tail == object) {
        tail = previous;
    }
    delete object;
}

void List::clear()
{
    GameObject* object = head.next;
    while (object != nullptr) {
        GameObject* following = object->next;
        delete object;
        object = following;
    }
    head.next = nullptr;
    tail = &head;
}

int List::size() const
{
    int count = 0;
    for (const GameObject* object = head.next; object != nullptr; object = object->next) {
        count++;
    }
    return count;
}
