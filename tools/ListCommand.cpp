// Placeholder until the anniversary engine lands; replaced in full.
#include "tools/Commands.h"

int runList(const std::vector<std::string>&) { return 2; }
