#include "database/PickerDate.h"

#include "store/Calendar.h"

using namespace std::chrono;

QDate dateOfSerial(double serial)
{
    const year_month_day d = serialToDate(serial);
    return QDate(static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                 static_cast<int>(static_cast<unsigned>(d.day())));
}

double serialOfPickedDay(QDate day, double timeOfDay)
{
    return serialAtTimeOfDay(year_month_day{year{day.year()}, month{static_cast<unsigned>(day.month())},
                                            std::chrono::day{static_cast<unsigned>(day.day())}},
                             timeOfDay);
}

QDate firstPickerDate()
{
    return dateOfSerial(MinDateSerial);
}

QDate lastPickerDate()
{
    return dateOfSerial(MaxDateSerial);
}
