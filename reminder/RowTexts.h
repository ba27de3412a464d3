#pragma once

#include "reminder/BirthTable.h"

#include <cstdint>
#include <string>

// The Russian texts of a reminder row and of its hint, in UTF-8.

// " год", " года" or " лет" for an age (the word of its absolute value for a negative one).
std::string ageWord(int32_t n);
// " день", " дня" or " дней" after a number of days in the time-left column.
std::string dayWord(int32_t n);

// "35 лет"; empty when the year of birth is not known.
std::string ageText(const BirthEntry& entry);
// "сегодня", "завтра", "послезавтра", "ост. 5 дней", "ост. 3 мес".
std::string timeLeftText(const BirthEntry& entry);
// The hint sentence: "спустя 1 месяц и 5 дней (36 дней) Иван исполнится 40 лет". today is a whole day serial.
std::string hintSentence(const BirthEntry& entry, double today);
