#pragma once
// CommandLine: the executable's options, each checked against its range with the
// range in words, and the rules between them (what needs or excludes what).

#include <optional>

#include "app/Options.h"

namespace app {

// Fills `options`; an exit code when the program ends here (help asked for, a
// refusal printed), nothing when a command is to run.
std::optional<int> ParseCommandLine(int argc, char** argv, Options& options);

} // namespace app
