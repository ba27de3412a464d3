// Placeholder until the anniversary engine lands; replaced in full.
#include "reminder/RowTexts.h"

std::string ageWord(int32_t) { return {}; }
std::string dayWord(int32_t) { return {}; }
std::string ageText(const BirthEntry&) { return {}; }
std::string timeLeftText(const BirthEntry&) { return {}; }
std::string hintSentence(const BirthEntry&, double) { return {}; }
