#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace velmarine::cli {

// Adds a disk's path to a JSON object: "path" as text, in which bytes that
// are not valid UTF-8 (Linux paths need not be) read U+FFFD, and, only when
// the path is not valid UTF-8, "pathBytes": its exact bytes in base64, so that
// a script can still open the file.
void AddPathFields(nlohmann::json& object, const std::string& path);

// Appends the object as one line of JSON Lines. U+007F to U+009F are written
// as \u escapes: the same text to a JSON reader, but nothing a terminal acts on.
void AppendJsonLine(std::string& out, const nlohmann::json& object);

}  // namespace velmarine::cli
