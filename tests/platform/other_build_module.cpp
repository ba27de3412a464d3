// A module as another build of the program leaves it: a function of the calendar module's name,
// and another build id.
extern "C" const char kalvenaBuildId[] = "2.0-another-build";

extern "C" int kalvenaFormatICalendar()
{
    return 0;
}
