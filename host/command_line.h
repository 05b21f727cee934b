#pragma once

#include <string>
#include <vector>

// The text as UTF-8: a copy when it is well-formed UTF-8, the empty string when
// it is not (or when there is no text).
std::string ToUtf8(const char *text);

// The arguments after the program name, in order, each through ToUtf8: an
// argument that is not valid UTF-8 is passed as an empty string in its place.
std::vector<std::string> CommandLineArguments(int argc, const char *const *argv);
