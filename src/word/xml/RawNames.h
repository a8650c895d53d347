#pragma once
// A look at a part's undecoded bytes before (or instead of) a walk of its tree.
#include <initializer_list>
#include <string_view>

namespace tarnwick::word::xml {

// False only when the tree parsed from these bytes certainly holds no element
// with one of these local names. An element name cannot be escaped and the
// parser expands no entities of a document type, so every element's name is
// spelt out in the bytes right after a '<'. That holds in any ASCII-compatible
// encoding; bytes with a NUL (UTF-16 and UTF-32 markup always has one) are
// not looked into. A '<' in a comment or a value that happens to be followed
// by such a name only costs the walk.
bool bytesMayHoldName(std::string_view bytes, std::initializer_list<std::string_view> localNames);

}  // namespace tarnwick::word::xml
