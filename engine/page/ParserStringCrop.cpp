// Replaces the parser library's mchar_async_crop_first_chars_without_cache, which corrupts
// its own string memory on ordinary pages.
//
// The parser drops leading characters of a text token in two kinds of places: whitespace
// where no text may stand (before and in <head>, between </head> and <body>, in a
// <colgroup>, after a frameset), and the newline right after <pre>, <listing> or
// <textarea>. Each time it asks this function to move the string's start forward and keeps
// the string's capacity as it was. The capacity then reaches past the end of the string's
// memory by the number of characters dropped, and a later append (the next text merged into
// the same node, as in "<html>   Acme<head>Concord NH") writes that far into the next
// string of the parser's pool and over the size that pool keeps in front of it.
//
// This version leaves the start where it is and moves the kept characters down to it
// instead, so the capacity stays true. Every caller only stores the pointer returned as the
// string's new start and shortens the string's length by `crop_len`, so moving the
// characters is all they can see. It costs one move of the string, on the few text tokens
// that lose a leading character.
//
// The library calls this function through its procedure linkage table, so the definition
// here takes the place of its own in every program linked with it; the page library's
// CMakeLists.txt makes each of them link this file. HtmlTextTest checks that the library
// reaches this version.

#include <mycore/utils/mchar_async.h>

#include <cstring>

extern "C" char* mchar_async_crop_first_chars_without_cache(char* data, size_t crop_len) {
    if (data == nullptr) {
        return nullptr;
    }
    // The pool keeps each string's capacity in the bytes just before it.
    size_t capacity = 0;
    std::memcpy(&capacity, data - sizeof(capacity), sizeof(capacity));
    if (crop_len > capacity) {
        crop_len = capacity;
    }
    std::memmove(data, data + crop_len, capacity - crop_len);
    return data;
}
