#pragma once

#include <cstddef>
#include <string>

namespace velmarine::test {

// Makes a chain of folders under base whose full path is longer than
// minimumLength (beyond PATH_MAX, so the system refuses it by path), with a
// file fileName of fileSize bytes at the bottom. Returns the deepest folder's
// path; it can only be reached step by step (openat).
std::string MakeDeepFolder(const std::string& base, std::size_t minimumLength, const std::string& fileName,
                           std::size_t fileSize);

// Removes a tree of any depth, working through descriptors instead of paths.
void RemoveTree(const std::string& path);

}  // namespace velmarine::test
