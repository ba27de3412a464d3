#!/usr/bin/python3
"""Reads a calendar back as an independent client (python3-caldav) would: every event's UID and
summary, and the day each falls on in the given year. Usage: read_calendar.py URL USER PASSWORD-FILE YEAR"""
import datetime
import sys

import caldav
import icalendar
import recurring_ical_events

url, user, password_file, year = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
with open(password_file, encoding="utf-8") as f:
    password = f.readline().rstrip("\r\n")
client = caldav.DAVClient(url=url, username=user, password=password)
calendar = caldav.Calendar(client=client, url=url)
for event in calendar.events():
    parsed = icalendar.Calendar.from_ical(event.data)
    for component in parsed.walk("VEVENT"):
        uid = str(component.get("UID"))
        summary = str(component.get("SUMMARY"))
        single = icalendar.Calendar()
        single.add_component(component)
        days = [occurrence.get("DTSTART").dt for occurrence in
                recurring_ical_events.of(single).between(datetime.date(year, 1, 1), datetime.date(year + 1, 1, 1))]
        print(uid, summary, ",".join(d.isoformat() for d in days), sep="\t")
