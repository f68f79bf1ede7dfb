#pragma once

// Base record of everything kept in a List. Records derived from it add
// their own fields after these.
struct GameObject {
    GameObject* next = nullptr;
    int id = 0;
    // Entities set this while bullets they fired are still flying, so the
    // shooter is kept alive until nothing points at it any more.
    unsigned char referenced = 0;

    virtual ~GameObject() = default;
};

// The owning, singly linked list behind every collection of the game.
// `head` is a sentinel: iteration starts at head.next. Removing or clearing
// deletes the records.
class List {
public:
    List() = default;
    ~List() { clear(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    // Appends at the end; the object's own next is not reset, so callers
    // add fresh objects only.
    void add(GameObject* object);

    // Unlinks and deletes `object`. The caller passes its predecessor (the
    // head for the first record) and continues walking from `previous`,
    // which is still valid after the call.
    void remove(GameObject* previous, GameObject* object);

    void clear();
    GameObject* getHead() { return &head; }
    GameObject* getTail() { return tail; }
    int size() const;

private:
    GameObject head;
    GameObject* tail = &head;
};
