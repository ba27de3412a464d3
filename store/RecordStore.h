#pragma once

#include "store/BaseData.h"
#include "store/Result.h"

#include <string>

// Every change of the records goes through these functions. Each keeps Names, Dates and
// YearKnown of the same length, Count + 1, with record i in element i of all three; indexes run
// 1..Count, like the rows of the database grid. Windows and importers call these and never touch
// the arrays or Count themselves. Each one that changes a record, the order or Count adds one to
// RecordChanges. A date outside 01.01.0001..31.12.9999 (any time of day), or no number at all, is
// stored as 0, as the file would read it back.

// Appends a record after the last one and returns its index, the new Count.
int appendRecord(DataTypeV2& data, std::string name, double date, bool yearKnown);

// Replaces record i; false, nothing changed, when there is no record i.
bool replaceRecord(DataTypeV2& data, int i, std::string name, double date, bool yearKnown);

// Removes record i; the records after it move down by one and keep their order. False, nothing
// changed, when there is no record i.
bool removeRecord(DataTypeV2& data, int i);

// The two orderings change the stored order and keep equal records in their order.
// By name, byte by byte as unsigned Windows-1251 codes; a prefix comes first.
void sortByName(DataTypeV2& data);
// Records without a known year by month and day first, then the others by full date.
void sortByDate(DataTypeV2& data);

// Appends the records of the first version's file at path; nothing is appended on failure.
Result OldBaseImport(const std::string& path, DataTypeV2& data);
