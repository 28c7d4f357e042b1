#pragma once

#include <string>
#include <string_view>

namespace velmarine::io {

// The part of a path after its last path separator ('/'): the file name.
std::string_view FileNamePart(std::string_view path);

// The folder a path names its file in: the part before its last '/', "/"
// for a file in the root, "." for a bare name.
std::string FolderOf(std::string_view path);

}  // namespace velmarine::io
